/*
 * Turns fuzz bytes into a short script of dialog actions, replays it on a live dialog and predicts
 * the settings that must result. The constructor fixes the script, Run performs it and captures
 * the controls' values just before an accepted OK, and Expected lays that capture over the earlier
 * record. Flags set by accepted edits decide which controls count in the capture, so Expected
 * describes the outcome only once Run has returned.
 */
#include "DialogUser.h"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "kelcore/AsciiToUTF16.h"
#include "kelui/DialogDriver.h"

namespace fuzz {
namespace {

using kelui::host::FindControl;
using kelui::ui::UI_Button;
using kelui::ui::UI_Dialog;
using kelui::ui::UI_NumberEdit;
using kelui::ui::UI_Popup;
using kelui::ui::UI_RadioButton;

constexpr std::size_t kMaxActions = 12;
constexpr uint8_t kKinds = 8;

constexpr double kInf = std::numeric_limits<double>::infinity();
// Frequencies and levels in dB that a user types, within the fields' ranges and
// beyond them; a NaN is refused by the field.
constexpr double kTypedValues[] = {
    1000.0,  400.0, 24000.0, 24001.0, 20.0,  1.0,
    0.5,     0.0,   -1.0,    -12.0,   -20.0, -300.0,
    -301.0,  1e300, -1e300,  kInf,    -kInf, std::numeric_limits<double>::quiet_NaN(),
    96000.0, 0.05};

// The popup entries by the text the user sees, with the format each stands for.
struct Entry {
    std::string_view text;
    int32_t identifierFormat;
};
constexpr std::array<Entry, 4> kEntries{{
    {"EBU Stereo (1000 Hz)", kEbuStereo1000},
    {"EBU Stereo (400 Hz)", kEbuStereo400},
    {"EBU Multichannel (5.1)", kEbuMultichannel},
    {"BLITS (5.1)", kBlits},
}};
// An entry index past the table picks a text that no popup offers.
constexpr std::string_view kNoSuchEntry = "Mono (1000 Hz)";

template <class Control>
Control* Find(const UI_Dialog& dialog, std::string_view identifier) {
    return FindControl<Control>(dialog, identifier).get();
}

}  // namespace

DialogUser::DialogUser(FuzzInput& in) {
    // The modulus keeps the count within 0 to 12: a byte of 30 gives 30 % 13 = 4 actions. An empty
    // input reads as 0 and gives an empty script.
    const std::size_t count = in.Read<uint8_t>() % (kMaxActions + 1);
    for (std::size_t i = 0; i < count; ++i) {
        // kKinds has to match the number of enumerators in Kind, so that the cast yields a named
        // kind and the last one stays reachable: 15 % 8 = 7 is kCloseWindow. Past the end of the
        // input the kind reads as 0 and the choice byte as 0, which types 1000.0 into the
        // frequency field.
        Action action{static_cast<Kind>(in.Read<uint8_t>() % kKinds), 0.0, 0};
        // Operands are read only for the kinds that use them, so an action's length in the input
        // varies: 10 bytes for typing, 2 for picking an entry, 1 for the rest.
        if (action.kind == Kind::kTypeFrequency || action.kind == Kind::kTypeAmplitude)
            action.value = in.ValueFrom(kTypedValues);
        if (action.kind == Kind::kPickEntry) action.entry = in.Read<uint8_t>();
        mActions.push_back(action);
    }
}

void DialogUser::Run(UI_Dialog& dialog) {
    ++mRuns;
    for (const Action& action : mActions) {
        // OK notes what the dialog shows before the press hands it over.
        const std::optional<AtOk> shown =
            action.kind == Kind::kPressOk ? std::optional(Shown(dialog)) : std::nullopt;
        // A refused press leaves an earlier capture in place; a later accepted one replaces it.
        if (Perform(dialog, action) && shown) mAtOk = shown;
    }
}

bool DialogUser::Perform(UI_Dialog& dialog, const Action& action) {
    switch (action.kind) {
        case Kind::kTypeFrequency:
        case Kind::kTypeAmplitude: {
            const bool frequency = action.kind == Kind::kTypeFrequency;
            auto* field = Find<UI_NumberEdit>(
                dialog, frequency ? "frequencyHotTextNumber" : "amplitudeHotTextNumber");
            // The flag is set only once the field has taken the value. After a refusal, such as a
            // NaN, Shown must not report this field as edited.
            if (field == nullptr || !kelui::host::TypeValue(*field, action.value)) return false;
            (frequency ? mTypedFrequency : mTypedAmplitude) = true;
            return true;
        }
        case Kind::kSelectSteady:
        case Kind::kSelectIdentify: {
            auto* button = Find<UI_RadioButton>(dialog, action.kind == Kind::kSelectSteady
                                                            ? "steadyTonesBtn"
                                                            : "identifyChannelsBtn");
            if (button == nullptr || !kelui::host::SelectRadioButton(*button)) return false;
            // Both buttons share one flag because together they set the single mode value.
            mClickedMode = true;
            return true;
        }
        case Kind::kPickEntry: {
            auto* popup = Find<UI_Popup>(dialog, "identifierFormatPopup");
            const std::string_view text =
                action.entry < kEntries.size() ? kEntries[action.entry].text : kNoSuchEntry;
            return popup != nullptr &&
                   kelui::host::PickPopupItem(*popup, kelcore::utility::AsciiToUTF16(text));
        }
        case Kind::kPressOk:
        case Kind::kPressCancel: {
            auto* button = Find<UI_Button>(
                dialog, action.kind == Kind::kPressOk ? "okButton" : "cancelButton");
            // An accepted Cancel also returns true, but Run took no snapshot for it, so nothing is
            // captured.
            return button != nullptr && kelui::host::PressButton(*button);
        }
        case Kind::kCloseWindow: return kelui::host::CloseWindow(dialog);
    }
    return false;
}

// The record's values as the controls show them; each handler stores its
// control's value in the record's type.
DialogUser::AtOk DialogUser::Shown(UI_Dialog& dialog) const {
    AtOk shown;
    // An unedited field stays empty, so Expected keeps the record's own value and not the
    // control's rendering of it, which may differ.
    if (auto* field = Find<UI_NumberEdit>(dialog, "frequencyHotTextNumber");
        field && mTypedFrequency)
        shown.frequency = static_cast<float>(field->GetValue());
    // Decibels to a linear factor: -20 gives 10^-1 = 0.1 and 0 gives 1. The value is narrowed
    // before the division, because the same steps in double could round to a different float.
    if (auto* field = Find<UI_NumberEdit>(dialog, "amplitudeHotTextNumber");
        field && mTypedAmplitude)
        shown.amplitude = std::pow(10.0f, static_cast<float>(field->GetValue()) / 20.0f);
    if (auto* steady = Find<UI_RadioButton>(dialog, "steadyTonesBtn"); steady && mClickedMode) {
        // Reading one button is enough: any state other than on counts as identification.
        shown.mode = steady->GetValue() == kelui::ui::kRadioValueOn ? kModeSteadyTone
                                                                    : kModeIdentifyChannels;
    }
    // The popup's entry always decides: the dialog takes its format when it
    // fills the popup, and again at every pick.
    if (auto* popup = Find<UI_Popup>(dialog, "identifierFormatPopup")) {
        if (const UI_Popup::Item* item = popup->GetSelectedItem()) {
            // A selected text that matches no table entry leaves the format empty, and the earlier
            // one is then expected.
            for (const Entry& entry : kEntries) {
                if (item->text == kelcore::utility::AsciiToUTF16(entry.text))
                    shown.identifierFormat = entry.identifierFormat;
            }
        }
    }
    return shown;
}

ToneSettings DialogUser::Expected(const ToneSettings& before) const {
    // Starting from a copy carries over whatever the dialog does not edit, and is the whole answer
    // when no OK was accepted.
    ToneSettings expected = before;
    if (!mAtOk) return expected;
    expected.frequency = mAtOk->frequency.value_or(before.frequency);
    expected.amplitude = mAtOk->amplitude.value_or(before.amplitude);
    expected.mode = mAtOk->mode.value_or(before.mode);
    expected.identifierFormat = mAtOk->identifierFormat.value_or(before.identifierFormat);
    return expected;
}

}  // namespace fuzz
