// The dialog object alone, built from the module's sources: layouts that lack
// controls or hold the wrong kind, the layout without identifiers, the
// exchange contract, and the references the dialog holds.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "ModuleConstants.h"
#include "ModuleHandle.h"
#include "ToneSettingsDialog/ToneSettingsDialog.h"
#include "ToneSettingsDialog/ToneSettingsDialogDataExchange.h"
#include "ToneSettingsDialog/ToneSettingsDialogImpl.h"
#include "kelcore/AsciiToUTF16.h"
#include "kelcore/DebugHost.h"
#include "kelcore/ModuleResources.h"
#include "kelcore/ThrowError.h"
#include "kelui/DialogDriver.h"
#include "kelui/UI_NodeManager.h"

namespace {

using kelcore::config::HostError;
using kelcore::debug::host::ContractReport;

// Reads in binary so that the bytes can be compared with the script held in the module. A file
// that cannot be opened gives an empty string, which Replaced then reports as a text it did not
// find.
std::string TheScript() {
    std::ifstream file(LAYOUT_SCRIPT, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Changes the first occurrence alone. If from is absent the test is marked failed and the text
// comes back unchanged, so a reworded script cannot quietly turn a broken-layout case into a run
// of the intact layout.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Records the contract reports instead of writing them out.
class ContractReports {
  public:
    // The handler captures this, so the object must stay at one address while it is installed. It
    // goes in while mPrevious is being initialised, by which time mReports, declared before it,
    // already exists; swapping the two members would break that.
    ContractReports()
        : mPrevious(kelcore::debug::host::SetContractDialog([this](const ContractReport& report) {
              mReports.push_back(report);
              return false;
          })) {}
    // Puts the earlier handler back while mReports is still alive, so no later report can reach a
    // destroyed vector.
    ~ContractReports() { kelcore::debug::host::SetContractDialog(std::move(mPrevious)); }
    const std::vector<ContractReport>& Reports() const { return mReports; }

  private:
    std::vector<ContractReport> mReports;
    kelcore::debug::host::ContractDialog mPrevious;
};

const kelui::ui::SupplierInterface* Supplier() {
    return kelui::ui::UI_NodeManager::Get(false)->GetDefaultDrawSupplier();
}

// Builds and runs the dialog named name from script on a fresh exchange that
// holds settings; answers the exchange.
ORV::ObjectPtr<ToneSettingsDialogDataExchange> RunDialog(const std::string& script,
                                                         const kelcore::UTF16String& name,
                                                         const ToneSettings& settings) {
    auto exchange = CreateToneSettingsDialogDataExchange();
    // The settings must be in the exchange before the dialog runs, because the dialog loads its
    // controls from there.
    exchange->SetSettings(settings);
    std::stringstream stream(script);
    // The dialog is local, so it is gone by the time the caller inspects the exchange; the pointer
    // returned keeps the exchange itself alive.
    ToneSettingsDialogImpl dialog(name, Supplier(), nullptr,
                                  ORV::ObjectPtr<IToneSettingsDialogDataExchange>(exchange));
    // With false the parse does not stop at the built view but goes on to bind the controls and
    // show the dialog. An installed driver therefore runs inside this call, and errors raised
    // while binding leave through it.
    dialog.ParseVeskScript(stream, false);
    return exchange;
}

// What a broken contract of the dialog raises and reports.
void ExpectContractBroken(const std::function<void()>& run, const ContractReports& reports,
                          const std::string& condition, const std::string& function) {
    try {
        run();
        ADD_FAILURE() << "no error";
    } catch (const HostError& error) {
        // Group 105 is shared with the type error tested further down; level 0 and code 25 are
        // what mark a broken contract, against level 1 and code 21 there.
        EXPECT_EQ(error.Level(), 0);
        EXPECT_EQ(error.Group(), 105);
        EXPECT_EQ(error.Code(), 25);
        EXPECT_STREQ(error.what(), "An input contract violation has occurred!");
    }
    // Guards the indexing below. A failure here returns from this helper only, so the calling test
    // carries on.
    ASSERT_EQ(reports.Reports().size(), 1u);
    EXPECT_EQ(reports.Reports()[0].condition, condition);
    EXPECT_EQ(reports.Reports()[0].function, function);
    // Matches the file name anywhere in the path and asks only for a positive line number, so
    // neither the build directory nor edits to the dialog source disturb the test.
    EXPECT_NE(reports.Reports()[0].file.find("ToneSettingsDialogImpl.cpp"), std::string::npos);
    EXPECT_GT(reports.Reports()[0].line, 0);
}

// One edit of the script, from replaced by to, and the condition text and function name that the
// resulting report must carry exactly.
struct MissingCase {
    const char* what;
    std::string from, to;
    const char* condition;
    const char* function;
};

TEST(DialogLayout, AMissingRequiredControlBreaksTheContract) {
    // Renaming a control hides it from the lookup by name while the layout stays well formed. The
    // last case removes both buttons, yet one report is expected, for Cancel; a layout that lacks
    // just OK needs the subclass further down.
    const MissingCase cases[] = {
        {"frequency", "'frequencyHotTextNumber'", "'otherField'", "mFrequencyPtr != NULL",
         "ToneSettingsDialogImpl::LoadControlValues"},
        {"amplitude", "'amplitudeHotTextNumber'", "'otherField'", "mAmplitudePtr != NULL",
         "ToneSettingsDialogImpl::LoadControlValues"},
        {"steady", "'steadyTonesBtn'", "'otherButton'", "mSteadyTonesBtnPtr != NULL",
         "ToneSettingsDialogImpl::LoadControlValues"},
        {"identify", "'identifyChannelsBtn'", "'otherButton'", "mIdentifyChannelsBtnPtr != NULL",
         "ToneSettingsDialogImpl::LoadControlValues"},
        {"buttons", "kel_ok_cancel_row();", "", "cancelButton != NULL",
         "ToneSettingsDialogImpl::Initialize"},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, because exactly one report is expected and those of earlier
        // cases would add to the count.
        const ContractReports reports;
        // The contract must break before the dialog appears, so being asked to drive one is itself
        // a failure.
        const kelui::host::ScopedDialogDriver driver(
            [](kelui::ui::UI_Dialog&) { ADD_FAILURE() << "a broken dialog was shown"; });
        ExpectContractBroken(
            [&] {
                RunDialog(Replaced(TheScript(), c.from, c.to),
                          kToneSettingsWithIdentifiersDialogName, kDefaultToneSettings);
            },
            reports, c.condition, c.function);
    }
}

// kelvesk's button row always brings both buttons; this dialog loses its OK
// button between the building of the view and the binding of the controls.
class DialogWithoutOk : public ToneSettingsDialogImpl {
  public:
    using ToneSettingsDialogImpl::ToneSettingsDialogImpl;
    void Initialize() override {
        // Must come before the base class binds the controls: it then finds Cancel but nothing
        // called okButton. After the binding, the new name would come too late to matter.
        GetView()->FindNode("okButton", true)->SetIdentifier("renamedButton");
        ToneSettingsDialogImpl::Initialize();
    }
};

TEST(DialogLayout, ALayoutWithoutOnlyTheOkButtonBreaksTheContract) {
    const ContractReports reports;
    const kelui::host::ScopedDialogDriver driver(
        [](kelui::ui::UI_Dialog&) { ADD_FAILURE() << "a broken dialog was shown"; });
    auto exchange = CreateToneSettingsDialogDataExchange();
    ExpectContractBroken(
        [&] {
            std::stringstream stream(TheScript());
            DialogWithoutOk dialog(kToneSettingsWithIdentifiersDialogName, Supplier(), nullptr,
                                   ORV::ObjectPtr<IToneSettingsDialogDataExchange>(exchange));
            // The parse reaches Initialize through a virtual call, so the override above runs with
            // no further set-up.
            dialog.ParseVeskScript(stream, false);
        },
        reports, "okButton != NULL", "ToneSettingsDialogImpl::Initialize");
}

// Binding before kelvesk has built a view.
TEST(DialogLayout, BindingWithoutAViewBreaksTheContract) {
    const ContractReports reports;
    auto exchange = CreateToneSettingsDialogDataExchange();
    ToneSettingsDialogImpl dialog(kToneSettingsWithIdentifiersDialogName, Supplier(), nullptr,
                                  ORV::ObjectPtr<IToneSettingsDialogDataExchange>(exchange));
    // Calls Initialize directly with no parse before it. The single report expected is about the
    // dialog pointer, so that check has to stop the function before it looks for controls.
    ExpectContractBroken([&] { dialog.Initialize(); }, reports, "mDialogPtr != NULL",
                         "ToneSettingsDialogImpl::Initialize");
}

// Cancel leaves the exchange's record as it was and marks it cancelled, which
// is what the settings selector reads.
TEST(DialogLayout, CancelMarksTheExchangeAndKeepsItsRecord) {
    // The stored 500.0f differs from the 600 typed below, so a dialog that wrote its fields back
    // on Cancel would be caught by the byte comparison at the end.
    const ToneSettings stored{7, 44100.0f, 2, 2, 0, 500.0f, 0.3f, kEbuStereo400};
    const kelui::host::ScopedDialogDriver driver([](kelui::ui::UI_Dialog& d) {
        using kelui::host::FindControl;
        ASSERT_TRUE(kelui::host::TypeText(
            *FindControl<kelui::ui::UI_HotTextNumber>(d, "frequencyHotTextNumber"), "600"));
        ASSERT_TRUE(
            kelui::host::PressButton(*FindControl<kelui::ui::UI_Button>(d, "cancelButton")));
    });
    const auto exchange = RunDialog(TheScript(), kToneSettingsWithIdentifiersDialogName, stored);
    EXPECT_TRUE(exchange->WasCancelled());
    ToneSettings out{};
    exchange->GetSettings(out);
    EXPECT_EQ(std::memcmp(&out, &stored, sizeof out), 0);
}

TEST(DialogLayout, ALayoutWithoutTheOptionalControlsStillWorks) {
    // Without the popup the dialog offers no formats but keeps the rest.
    const std::string script = Replaced(TheScript(), "'identifierFormatPopup'", "'somethingElse'");
    const kelui::host::ScopedDialogDriver driver([](kelui::ui::UI_Dialog& d) {
        auto identify =
            kelui::host::FindControl<kelui::ui::UI_RadioButton>(d, "identifyChannelsBtn");
        // Changes the mode through the remaining radio buttons, to show that it is still read back
        // on OK when the popup is missing.
        ASSERT_TRUE(kelui::host::SelectRadioButton(*identify));
        ASSERT_TRUE(kelui::host::PressButton(
            *kelui::host::FindControl<kelui::ui::UI_Button>(d, "okButton")));
    });
    const auto exchange = RunDialog(script, kToneSettingsWithIdentifiersDialogName,
                                    ToneSettings{1, 48000.0f, 2, 2, 0, 1000.0f, 0.25f, kBlits});
    ToneSettings out{};
    exchange->GetSettings(out);
    EXPECT_EQ(out.mode, kModeIdentifyChannels);
    EXPECT_EQ(out.identifierFormat, kBlits);  // no popup, no correction
}

TEST(DialogLayout, AControlOfTheWrongKindRaisesATypeError) {
    // The first three cases rename the real control to 'x' and then give its name to a control of
    // another kind, so the lookup finds only the wrong one. In the second and third this also
    // takes away a required control, so the type error must be raised before that absence is
    // checked. The last case leaves the real OK button in place and relies on the lookup meeting
    // the radio group first.
    const struct {
        const char* what;
        std::string script;
    } cases[] = {
        {"popup as steady button", Replaced(Replaced(TheScript(), "'steadyTonesBtn'", "'x'"),
                                            "'identifierFormatPopup'", "'steadyTonesBtn'")},
        {"radio button as frequency",
         Replaced(Replaced(TheScript(), "'frequencyHotTextNumber'", "'x'"), "'identifyChannelsBtn'",
                  "'frequencyHotTextNumber'")},
        {"field as popup", Replaced(Replaced(TheScript(), "'identifierFormatPopup'", "'x'"),
                                    "'amplitudeHotTextNumber'", "'identifierFormatPopup'")},
        {"radio group as ok button", Replaced(TheScript(), "'radioGroup1'", "'okButton'")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            RunDialog(c.script, kToneSettingsWithIdentifiersDialogName, kDefaultToneSettings);
            ADD_FAILURE() << "no error";
        } catch (const HostError& error) {
            // Level 1 and code 21 tell a control of the wrong kind from a missing one, which gives
            // level 0 and code 25.
            EXPECT_EQ(error.Level(), 1);
            EXPECT_EQ(error.Group(), 105);
            EXPECT_EQ(error.Code(), 21);
            // The key carries its default text after the equals sign, and what() answers just that
            // text.
            EXPECT_EQ(error.Key(),
                      "$$$/kelcore/utility/Error/InvalidTypeConversion=Invalid type conversion.");
            EXPECT_STREQ(error.what(), "Invalid type conversion.");
        }
    }
}

TEST(DialogLayout, OtherLayoutNamesBindOnlyTheToneFields) {
    // The script with identifiers, under the other name: radio buttons, popup
    // and control states stay as the script made them.
    const kelui::host::ScopedDialogDriver driver([](kelui::ui::UI_Dialog& d) {
        using kelui::host::FindControl;
        // The script leaves the popup without items; filling it is the dialog's work, which this
        // layout name does not trigger.
        EXPECT_TRUE(
            FindControl<kelui::ui::UI_Popup>(d, "identifierFormatPopup")->GetItems().empty());
        EXPECT_EQ(FindControl<kelui::ui::UI_RadioButton>(d, "steadyTonesBtn")->GetValue(),
                  kelui::ui::kRadioValueOn);
        EXPECT_FALSE(
            FindControl<kelui::ui::UI_HotTextNumber>(d, "frequencyHotTextNumber")->IsDisabled());
        // The script itself shows 1000.0, so 500.0 proves that the frequency field was loaded from
        // the stored record.
        EXPECT_EQ(FindControl<kelui::ui::UI_HotTextNumber>(d, "frequencyHotTextNumber")->GetValue(),
                  500.0);
        // Switches a button the dialog has not bound, so the mode read back at the end must still
        // be the stored one.
        ASSERT_TRUE(kelui::host::SelectRadioButton(
            *FindControl<kelui::ui::UI_RadioButton>(d, "identifyChannelsBtn")));
        ASSERT_TRUE(kelui::host::TypeText(
            *FindControl<kelui::ui::UI_HotTextNumber>(d, "frequencyHotTextNumber"), "600"));
        ASSERT_TRUE(kelui::host::PressButton(*FindControl<kelui::ui::UI_Button>(d, "okButton")));
    });
    // The frequency and the identifier format differ from the defaults, so values that come back
    // from the script or a fresh record would be noticed.
    const ToneSettings stored{1, 48000.0f, 1, 1, 1, 500.0f, 0.25f, 3};
    const auto exchange = RunDialog(TheScript(), kToneSettingsDialogName, stored);
    ToneSettings out{};
    exchange->GetSettings(out);
    EXPECT_EQ(out.frequency, 600.0f);
    EXPECT_EQ(out.mode, 1);  // the radio buttons are not bound
    EXPECT_EQ(out.identifierFormat, 3);
}

TEST(DialogLayout, TheBuiltControlsShowTheRecordDefaultsBeforeTheDialogSetsAny) {
    // Built only: no Initialize of the dialog, so what shows is the script's.
    class Bare : public kelvesk::UI_Vesk {
      public:
        using UI_Vesk::UI_Vesk;
    } bare(kToneSettingsWithIdentifiersDialogName, nullptr, nullptr);
    std::stringstream stream(TheScript());
    // With true the parse stops once the view is built, so no driver is needed and nothing is
    // shown.
    bare.ParseVeskScript(stream, true);
    using kelui::host::FindControl;
    // Refers to the view that bare built, so bare has to outlive its uses.
    const auto& view = *bare.GetView();
    EXPECT_EQ(FindControl<kelui::ui::UI_RadioButton>(view, "steadyTonesBtn")->GetValue(),
              kelui::ui::kRadioValueOn);
    EXPECT_EQ(FindControl<kelui::ui::UI_RadioButton>(view, "identifyChannelsBtn")->GetValue(),
              kelui::ui::kRadioValueOff);
    const auto frequency = FindControl<kelui::ui::UI_HotTextNumber>(view, "frequencyHotTextNumber");
    const auto amplitude = FindControl<kelui::ui::UI_HotTextNumber>(view, "amplitudeHotTextNumber");
    // The display text is rounded to one decimal: the amplitude of -12.0412 reads -12.0. Its full
    // value is therefore checked separately below.
    EXPECT_EQ(frequency->GetDisplayText(), u"1000.0");
    EXPECT_EQ(amplitude->GetDisplayText(), u"-12.0");
    // Half of the 48000.0f in the default record.
    EXPECT_EQ(frequency->GetMaxValue(), 24000.0);
    EXPECT_EQ(amplitude->GetMinValue(), -300.0);
    EXPECT_EQ(amplitude->GetValue(), -12.041199826559248);  // 20 log10(0.25), as written
}

// An ORVUnknown that offers no data exchange and counts its references.
class Stranger final : public ORVUnknown {
  public:
    // Counts without ever deleting, since the object lives on the test's stack. The count starts
    // at 0 and must be back there once the pointers to it are gone.
    void AddRef() noexcept override { ++mCount; }
    void Release() noexcept override { --mCount; }
    ORV::Result QueryInterface(const ORV::InterfaceID& id, void*& out) noexcept override {
        return ORV::QueryInterfaceAddingRef(*this, id, out);
    }
    ORV::Result QueryInterfaceNoAddRef(const ORV::InterfaceID& id, void*& out) noexcept override {
        // Answers its base identifier alone, so asking it for the data exchange interface fails
        // and leaves out null.
        out = id == ORVUnknown::kInterfaceID ? this : nullptr;
        return out != nullptr ? ORV::kResultOK : ORV::kNoInterface;
    }
    int mCount = 0;
};

TEST(DialogEntry, AnExchangeWithoutTheInterfaceBreaksTheContract) {
    Stranger stranger;
    const ContractReports reports;
    {
        // The pointer passed in is a temporary inside this statement, so it has released its
        // reference by the time the count is checked.
        EXPECT_THROW(
            HandleToneSettingsDialog(kToneSettingsWithIdentifiersDialogName, kBundleIdentifier,
                                     ORV::ObjectPtr<ORVUnknown>(&stranger), Supplier(), nullptr),
            HostError);
    }
    ASSERT_EQ(reports.Reports().size(), 1u);
    EXPECT_EQ(reports.Reports()[0].condition, "dataExchange != NULL");
    EXPECT_EQ(reports.Reports()[0].function, "HandleToneSettingsDialog");
    // Zero means that the references taken on the way in were given back although the call ended
    // in an exception.
    EXPECT_EQ(stranger.mCount, 0);
}

TEST(DialogEntry, TheLayoutIsFoundByNameAndTypeInAnyCase) {
    const std::vector<char> script =
        LoadLayoutScript(kBundleIdentifier, kToneSettingsWithIdentifiersDialogName);
    EXPECT_EQ(std::string(script.begin(), script.end()), TheScript());
    // The module holds no script under the plain name, and the loader answers that with an empty
    // result, not an error.
    EXPECT_TRUE(LoadLayoutScript(kBundleIdentifier, kToneSettingsDialogName).empty());
    for (const char* name :
         {"TONESETTINGSWITHIDENTIFIERSDIALOG", "tonesettingswithidentifiersdialog"}) {
        // Letter case does not matter to the name, and an empty bundle identifier finds the same
        // script.
        EXPECT_EQ(LoadLayoutScript("", kelcore::utility::AsciiToUTF16(name)).size(),
                  TheScript().size());
    }
    // The type as the loader asks for it, in other cases, and a wrong one.
    for (const auto& [type, found] : {std::pair{"VESK", true}, std::pair{"VeSk", true},
                                      std::pair{"vesk ", false}, std::pair{"PIPL", false}}) {
        // Starts with one byte in it, so a lookup that fails must empty the vector: a size of 1
        // would mean the old content was left. The type "vesk " fails because its trailing space
        // counts.
        std::vector<char> bytes{'x'};
        kelcore::utility::GetBinaryFromModule(ThisModuleHandle(),
                                              kToneSettingsWithIdentifiersDialogName,
                                              kelcore::utility::AsciiToUTF16(type), bytes);
        EXPECT_EQ(bytes.size(), found ? TheScript().size() : 0u) << type;
    }
}

TEST(DialogEntry, ReferencesAreHeldDuringTheRunAndReleasedAfter) {
    // Counts the references it holds as they are added and released.
    struct Observed : ToneSettingsDialogDataExchange {
        Observed(int& held, int& destroyed) : held(held), destroyed(destroyed) {}
        ~Observed() override { ++destroyed; }
        void AddRef() noexcept override {
            // Counts alongside the base class, whose own count still decides when the object is
            // destroyed.
            ++held;
            ToneSettingsDialogDataExchange::AddRef();
        }
        void Release() noexcept override {
            // Counted down first, because held is reached through this, which may no longer exist
            // after the next call.
            --held;
            ToneSettingsDialogDataExchange::Release();  // may destroy this
        }
        int& held;
        int& destroyed;
    };
    int held = 0;
    int destroyed = 0;
    // The new object has no references until this pointer takes the first, which makes held 1.
    ORV::ObjectPtr<ToneSettingsDialogDataExchange> exchange(new Observed(held, destroyed));
    ASSERT_EQ(held, 1);
    int shown = 0;
    const kelui::host::ScopedDialogDriver driver([&](kelui::ui::UI_Dialog& d) {
        // Counted so that a dialog that never appeared cannot let the check inside this driver go
        // unrun unnoticed.
        ++shown;
        // The caller's, the entry's parameter and its converted pointer, and
        // the dialog's own.
        EXPECT_EQ(held, 4);
        // Pressing OK ends the dialog; the call that showed it can then return and drop its
        // references.
        kelui::host::PressButton(*kelui::host::FindControl<kelui::ui::UI_Button>(d, "okButton"));
    });
    // The temporary made here is the entry's parameter, one of the four references counted while
    // the dialog is up.
    HandleToneSettingsDialog(kToneSettingsWithIdentifiersDialogName, kBundleIdentifier,
                             ORV::ObjectPtr<ORVUnknown>(exchange), Supplier(), nullptr);
    EXPECT_EQ(shown, 1);
    // Down from 4 to 1: the entry and the dialog have let go of their three, and the caller's
    // remains.
    EXPECT_EQ(held, 1);
    EXPECT_EQ(destroyed, 0);
    exchange.Reset();  // the caller's was the last one
    EXPECT_EQ(held, 0);
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
