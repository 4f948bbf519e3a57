// The host acting on a settings dialog as its user: the actions it takes, in
// order, and the choices it refuses. The dialog is built here from the UI
// library's controls, with the identifiers the module's layout uses.

#include <gtest/gtest.h>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "Base/HostErrors.h"
#include "Clip/DialogDriver.h"
#include "kelcore/AsciiToUTF16.h"
#include "kelui/UI_Button.h"
#include "kelui/UI_Container.h"
#include "kelui/UI_HotTextNumber.h"
#include "kelui/UI_Popup.h"
#include "kelui/UI_RadioButton.h"

namespace {

using barsandtone::HostError;
using barsandtone::UsageError;
using barsandtone::clip::ActOnSettingsDialog;
using barsandtone::clip::DialogChoices;
namespace ui = kelui::ui;

// A stereo settings dialog: steady tone selected, the popup disabled until
// identification is chosen, as the module's dialog keeps its controls.
class SettingsDialog : public testing::Test {
  protected:
    // Builds the control tree that the driver searches by identifier. The tests compare mHeard as
    // a whole, so the starting values set here must leave nothing in it; the first entry a test
    // sees is the driver's own first action.
    void SetUp() override {
        // The two radio buttons are children of one group, which is what turns steady tone off
        // when identification is chosen.
        const boost::intrusive_ptr<ui::UI_RadioButtonGroup> mode(new ui::UI_RadioButtonGroup);
        mDialog->AddChild(mode);
        Add(mode, mSteady, "steadyTonesBtn");
        Add(mode, mIdentify, "identifyChannelsBtn");
        Add(mDialog, mFrequency, "frequencyHotTextNumber");
        Add(mDialog, mLevel, "amplitudeHotTextNumber");
        Add(mDialog, mPopup, "identifierFormatPopup");
        Add(mDialog, mOk, "okButton");
        mSteady->SetValue(ui::kRadioValueOn);
        // These limits reach the user: the refusal of 30000 Hz quotes them as "1 to 24000 Hz", so
        // changing them here changes the text expected there.
        mFrequency->SetMinValue(1.0);
        mFrequency->SetMaxValue(24000.0);
        mFrequency->SetValue(1000.0);
        mLevel->SetMinValue(-300.0);
        mLevel->SetMaxValue(0.0);
        mLevel->SetValue(-12.0);
        // The order of adding gives the popup's values: the 1000 Hz entry is 0 and the 400 Hz
        // entry 1. An entry that a test adds later becomes 2.
        mPopup->AddItem(kelcore::utility::AsciiToUTF16("EBU Stereo (1000 Hz)"));
        mPopup->AddItem(kelcore::utility::AsciiToUTF16("EBU Stereo (400 Hz)"));
        // Starts disabled and is enabled by the handler in Add, so the driver has to choose the
        // identification button before it turns to the popup.
        mPopup->SetDisabled(true);
        mDialog->Open();
    }

    // Adds the control and records each notification it sends.
    template <class Control>
    void Add(const ui::UI_Node::Ptr& parent, const boost::intrusive_ptr<Control>& control,
             const char* identifier) {
        control->SetIdentifier(identifier);
        parent->AddChild(control);
        // The handler keeps the raw fixture pointer and the bare identifier pointer. The
        // identifiers passed in are string literals, which outlive it; the controls must send
        // nothing once the fixture is gone.
        control->NotifyWhenChanged(boost::shared_ptr<ui::UI_ControlView::ChangeHandler>(
            new ui::UI_ControlView::ChangeHandler([this, identifier](ui::Message*) {
                // Recorded before the popup is enabled, so the list keeps the order in which the
                // controls spoke.
                mHeard.emplace_back(identifier);
                // The dialog enables the popup in identification mode.
                if (mIdentify->GetValue() == ui::kRadioValueOn) mPopup->SetDisabled(false);
            })));
    }

    // The fixture shares ownership of the controls with the tree, so a test can still read a
    // control's value after the driver has finished with the dialog.
    const boost::intrusive_ptr<ui::UI_Dialog> mDialog{new ui::UI_Dialog};
    const boost::intrusive_ptr<ui::UI_RadioButton> mSteady{new ui::UI_RadioButton};
    const boost::intrusive_ptr<ui::UI_RadioButton> mIdentify{new ui::UI_RadioButton};
    const boost::intrusive_ptr<ui::UI_HotTextNumber> mFrequency{new ui::UI_HotTextNumber};
    const boost::intrusive_ptr<ui::UI_HotTextNumber> mLevel{new ui::UI_HotTextNumber};
    const boost::intrusive_ptr<ui::UI_Popup> mPopup{new ui::UI_Popup};
    const boost::intrusive_ptr<ui::UI_Button> mOk{new ui::UI_Button};
    // Identifiers in the order their controls notified. It proves the order of the driver's
    // actions and, by a missing "okButton", that a refused choice was not confirmed.
    std::vector<std::string> mHeard;
};

// The steady tone button is on from the start, yet it is expected in the list: the driver presses
// the mode's button whatever its state. Both typed values are exact in binary, so plain equality
// holds.
TEST_F(SettingsDialog, ASteadyToneIsTypedInAndConfirmed) {
    DialogChoices choices;
    choices.frequencyHz = 440.0;
    choices.levelDbfs = -20.5;
    ActOnSettingsDialog(*mDialog, choices);
    EXPECT_EQ(mSteady->GetValue(), ui::kRadioValueOn);
    EXPECT_EQ(mFrequency->GetValue(), 440.0);
    EXPECT_EQ(mLevel->GetValue(), -20.5);
    EXPECT_EQ(mHeard, (std::vector<std::string>{"steadyTonesBtn", "frequencyHotTextNumber",
                                                "amplitudeHotTextNumber", "okButton"}));
}

// The frequency keeps the 1000 Hz of SetUp and its field is absent from the list, so it was not
// even retyped with its old value.
TEST_F(SettingsDialog, OnlyTheChosenFieldIsTyped) {
    DialogChoices choices;
    choices.levelDbfs = -6.0;
    ActOnSettingsDialog(*mDialog, choices);
    EXPECT_EQ(mFrequency->GetValue(), 1000.0);
    EXPECT_EQ(mHeard,
              (std::vector<std::string>{"steadyTonesBtn", "amplitudeHotTextNumber", "okButton"}));
}

TEST_F(SettingsDialog, AnIdentificationFormatIsPickedByItsName) {
    DialogChoices choices;
    choices.identifyAs = "EBU Stereo (400 Hz)";
    ActOnSettingsDialog(*mDialog, choices);
    EXPECT_EQ(mIdentify->GetValue(), ui::kRadioValueOn);
    EXPECT_EQ(mSteady->GetValue(), ui::kRadioValueOff);
    // The second entry added in SetUp, counted from zero.
    EXPECT_EQ(mPopup->GetValue(), 1);
    EXPECT_EQ(mHeard, (std::vector<std::string>{"identifyChannelsBtn", "identifierFormatPopup",
                                                "okButton"}));
}

TEST_F(SettingsDialog, AFormatTheDialogDoesNotOfferIsRefusedWithWhatItOffers) {
    DialogChoices choices;
    choices.identifyAs = "BLITS (5.1)";
    try {
        ActOnSettingsDialog(*mDialog, choices);
        // Reached if nothing was thrown; FAIL ends the test there, before the check of mHeard.
        FAIL() << "accepted";
    } catch (const UsageError& error) {
        EXPECT_STREQ(error.what(),
                     "--identify \"BLITS (5.1)\": the dialog offers no such identification format "
                     "for this channel layout; it offers \"EBU Stereo (1000 Hz)\", \"EBU Stereo "
                     "(400 Hz)\"");
    }
    // The mode button is pressed before the popup's entries are compared, so a refusal leaves the
    // dialog in identification mode but unconfirmed.
    EXPECT_EQ(mHeard, (std::vector<std::string>{"identifyChannelsBtn"}));  // no OK
}

// A name the host's table does not know is the dialog's to decide: an entry
// it offers is picked; one it does not is refused with every name the host
// knows and what this layout's dialog offers.
TEST_F(SettingsDialog, ANameTheHostDoesNotKnowIsPickedIfTheDialogOffersIt) {
    // Added after the two entries of SetUp, so its value is 2.
    mPopup->AddItem(kelcore::utility::AsciiToUTF16("Other Stereo (2.0)"));
    DialogChoices choices;
    choices.identifyAs = "Other Stereo (2.0)";
    ActOnSettingsDialog(*mDialog, choices);
    EXPECT_EQ(mPopup->GetValue(), 2);
    EXPECT_EQ(mHeard.back(), "okButton");
}

TEST_F(SettingsDialog, ANameThatIsNoFormatIsRefusedWithEveryNameAndWhatTheDialogOffers) {
    struct Case {
        const char* typed;
        const char* nearest;  // the refusal's suggestion
    };
    // The first is one letter from a short name and earns a suggestion. The second lacks one space
    // of a display name, which is refused like the first but with no suggestion.
    const Case kCases[] = {
        {"blitz", "; did you mean blits?"},
        {"EBU Stereo(1000 Hz)", ""},
    };
    // Both cases act on the same dialog, so the second also shows that a refusal leaves it usable.
    for (const Case& c : kCases) {
        DialogChoices choices;
        choices.identifyAs = c.typed;
        try {
            ActOnSettingsDialog(*mDialog, choices);
            // Unlike FAIL, this lets the loop go on to the next case.
            ADD_FAILURE() << c.typed << " accepted";
        } catch (const UsageError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "--identify \"" + std::string(c.typed) +
                          "\" is not an identification format: it must be one of "
                          "ebu-stereo-1000, ebu-stereo-400, ebu-multichannel or blits (or a "
                          "display name), and for this channel layout the dialog offers \"EBU "
                          "Stereo (1000 Hz)\", \"EBU Stereo (400 Hz)\"" +
                          c.nearest);
        }
    }
}

// 30000 lies above the field's maximum of 24000. The driver reports the limits instead of
// confirming the dialog with a value the user did not type.
TEST_F(SettingsDialog, AValueTheFieldClampsIsRefused) {
    DialogChoices choices;
    choices.frequencyHz = 30000.0;
    try {
        ActOnSettingsDialog(*mDialog, choices);
        FAIL() << "accepted";
    } catch (const UsageError& error) {
        EXPECT_STREQ(error.what(),
                     "--frequency 30000 is outside what the dialog takes: 1 to 24000 Hz");
    }
}

TEST_F(SettingsDialog, AMissingOrDisabledControlIsTheModulesFault) {
    // The driver finds controls by identifier, so renaming the button is as good as removing it.
    // With no choices made, the missing OK button alone is enough to fail.
    mOk->SetIdentifier("someOtherButton");
    EXPECT_THROW(ActOnSettingsDialog(*mDialog, {}), HostError);
    // Restored so that the second failure can come from the disabled field alone. Both are a
    // HostError, not the UsageError of a wrong choice.
    mOk->SetIdentifier("okButton");
    mFrequency->SetDisabled(true);
    DialogChoices choices;
    choices.frequencyHz = 440.0;
    EXPECT_THROW(ActOnSettingsDialog(*mDialog, choices), HostError);
}

}  // namespace
