/*
 * Works the module's settings dialog in place of a user. EditInDialog installs a driver callback,
 * then sends the EditSettings request; when a dialog opens, the callback runs ActOnSettingsDialog,
 * which looks up controls by identifier and operates them. A choice the dialog does not take ends
 * in UsageError, a required control that is missing or does not react in HostError. The edit is
 * made on a copy, so a failure at any step leaves the stored record as it was.
 */
#include "Clip/DialogDriver.h"

#include <string>
#include <string_view>

#include "Base/HostErrors.h"
#include "Base/NumberText.h"
#include "Base/Suggestions.h"
#include "Clip/IdentificationFormats.h"
#include "Clip/ModuleStatus.h"
#include "kelcore/AsciiToUTF16.h"
#include "kelcore/UTF16ToUTF8.h"
#include "kelui/DialogDriver.h"
#include "kelui/UI_HotTextNumber.h"

namespace barsandtone::clip {
namespace {

namespace ui = kelui::ui;
namespace user = kelui::host;

template <class Control>
boost::intrusive_ptr<Control> Find(const ui::UI_Dialog& dialog, std::string_view identifier) {
    return user::FindControl<Control>(dialog, identifier);
}

// For controls that must be there. One that only some layouts have, such as "steadyTonesBtn", goes
// through Find and a test for null instead.
template <class Control>
Control& Require(const ui::UI_Dialog& dialog, std::string_view identifier) {
    const boost::intrusive_ptr<Control> control = Find<Control>(dialog, identifier);
    if (!control) {
        throw HostError("the module's settings dialog has no \"" + std::string(identifier) +
                        "\" control");
    }
    return *control;  // the dialog holds it for as long as the driver runs
}

[[noreturn]] void DidNotReact(std::string_view identifier) {
    throw HostError("the settings dialog's \"" + std::string(identifier) +
                    "\" did not react (disabled or closed)");
}

void Click(const ui::UI_Dialog& dialog, std::string_view identifier) {
    if (!user::SelectRadioButton(Require<ui::UI_RadioButton>(dialog, identifier))) {
        DidNotReact(identifier);
    }
}

// Types the value and checks that the field kept it rather than clamping it.
void Type(const ui::UI_Dialog& dialog, std::string_view identifier, double value,
          std::string_view option, std::string_view unit) {
    ui::UI_NumberEdit& field = Require<ui::UI_NumberEdit>(dialog, identifier);
    if (!user::TypeValue(field, value)) DidNotReact(identifier);
    // The comparison is exact, so any change the field made to the value is refused. If 25 is
    // typed into a field that stops at 20, it reads back 20, and the error quotes the field's own
    // range.
    if (field.GetValue() != value) {
        throw UsageError(std::string(option) + " " + ShortestText(value) +
                         " is outside what the dialog takes: " + ShortestText(field.GetMinValue()) +
                         " to " + ShortestText(field.GetMaxValue()) + " " + std::string(unit));
    }
}

// Quotes and joins the entries for an error message: two items A and B give "A", "B", and an empty
// popup gives the bare word none.
std::string OfferedEntries(const ui::UI_Popup& popup) {
    std::string entries;
    for (const ui::UI_Popup::Item& item : popup.GetItems()) {
        entries +=
            (entries.empty() ? "\"" : ", \"") + kelcore::utility::UTF16ToUTF8(item.text) + "\"";
    }
    return entries.empty() ? "none" : entries;
}

// A format of the table that this layout's dialog does not offer, or a name
// that is no format at all: both refusals say what the dialog does offer.
[[noreturn]] void RefuseEntry(const ui::UI_Popup& popup, const std::string& entry) {
    const std::string offered = OfferedEntries(popup);
    // Suggestions come from the short names of the whole table, not just from what this popup
    // offers.
    const std::string nearest = DidYouMean(entry, IdentificationShortNames());
    // The lookup takes short and display names, so "BLITS (5.1)" refused by a popup without it
    // skips this branch and gets the message about the channel layout.
    if (IdentificationFormatNamed(entry) == nullptr) {
        throw UsageError("--identify \"" + entry +
                         "\" is not an identification format: it must be one of " +
                         IdentificationNameList() +
                         " (or a display name), and for this channel layout the dialog offers " +
                         offered + nearest);
    }
    throw UsageError("--identify \"" + entry +
                     "\": the dialog offers no such identification format for this channel "
                     "layout; it offers " +
                     offered + nearest);
}

void Pick(const ui::UI_Dialog& dialog, std::string_view identifier, const std::string& entry) {
    ui::UI_Popup& popup = Require<ui::UI_Popup>(dialog, identifier);
    // Tested before picking, so that a failed pick can be reported as an entry the popup lacks.
    if (popup.IsDisabled()) DidNotReact(identifier);
    if (!user::PickPopupItem(popup, kelcore::utility::AsciiToUTF16(entry))) {
        RefuseEntry(popup, entry);
    }
}

}  // namespace

void ActOnSettingsDialog(ui::UI_Dialog& dialog, const DialogChoices& choices) {
    // An identification format takes precedence: a frequency or level chosen along with it is not
    // typed.
    if (choices.identifyAs) {
        Click(dialog, "identifyChannelsBtn");
        Pick(dialog, "identifierFormatPopup", *choices.identifyAs);
    } else {
        // The dialog for other layouts offers steady tones only, without the buttons.
        if (Find<ui::UI_RadioButton>(dialog, "steadyTonesBtn")) Click(dialog, "steadyTonesBtn");
        if (choices.frequencyHz) {
            Type(dialog, "frequencyHotTextNumber", *choices.frequencyHz, "--frequency", "Hz");
        }
        if (choices.levelDbfs) {
            Type(dialog, "amplitudeHotTextNumber", *choices.levelDbfs, "--level", "dBFS");
        }
    }
    // Reached only when each step before it succeeded, since a failed one throws; the dialog is
    // then not confirmed from here.
    if (!user::PressButton(Require<ui::UI_Button>(dialog, "okButton"))) DidNotReact("okButton");
}

void EditInDialog(const hostkit::Importer& importer, ToneSettings& storage,
                  const DialogChoices& choices) {
    // Declared before the driver, whose callback holds a reference to it and so must not outlive
    // it.
    bool shown = false;
    const user::ScopedDialogDriver driver([&](ui::UI_Dialog& dialog) {
        shown = true;
        ActOnSettingsDialog(dialog, choices);
    });
    ToneSettings edited = storage;
    // A refused request throws here, before the check for a dialog, so the module's refusal is
    // what gets reported even when no dialog appeared.
    RequireDone("EditSettings", importer.EditSettings(edited, false, storage.sampleRate));
    if (!shown) {
        throw UsageError("the module shows no settings dialog for this " +
                         std::to_string(storage.channelCount) +
                         "-channel clip, so --frequency, --level and --identify cannot reach it");
    }
    storage = edited;
}

}  // namespace barsandtone::clip
