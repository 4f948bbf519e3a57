// The tone settings dialog as the user meets it: through the built module's
// EditSettings, with a dialog driver acting as the user.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

#include "DialogTestSupport.h"
#include "kelui/ControlTree.h"
#include "kelui/ScriptedDialogDriver.h"
#include "kelui/UI_Button.h"
#include "kelui/UI_HotTextNumber.h"
#include "kelui/UI_Popup.h"
#include "kelui/UI_RadioButton.h"
#include "kelworkspace/WorkspaceHost.h"

namespace {

using namespace dialogtest;
using kelui::host::PickPopupItem;
using kelui::host::PressButton;
using kelui::host::SelectRadioButton;
using kelui::host::TypeText;
using kelui::ui::kRadioValueOff;
using kelui::ui::kRadioValueOn;
using kelui::ui::UI_Button;
using kelui::ui::UI_HotTextNumber;
using kelui::ui::UI_Popup;
using kelui::ui::UI_RadioButton;

// These accessors look the control up anew on each call, and a missing identifier ends the test
// with the exception thrown by Find.
UI_HotTextNumber& Frequency(const Dialog& d) {
    return Find<UI_HotTextNumber>(d, "frequencyHotTextNumber");
}
UI_HotTextNumber& Amplitude(const Dialog& d) {
    return Find<UI_HotTextNumber>(d, "amplitudeHotTextNumber");
}
UI_RadioButton& Steady(const Dialog& d) {
    return Find<UI_RadioButton>(d, "steadyTonesBtn");
}
UI_RadioButton& Identify(const Dialog& d) {
    return Find<UI_RadioButton>(d, "identifyChannelsBtn");
}
UI_Popup& Formats(const Dialog& d) {
    return Find<UI_Popup>(d, "identifierFormatPopup");
}
// A failed ASSERT_TRUE returns from this helper alone, so the calling lambda carries on after it.
void PressOK(const Dialog& d) {
    ASSERT_TRUE(PressButton(Find<UI_Button>(d, "okButton")));
}
void PressCancel(const Dialog& d) {
    ASSERT_TRUE(PressButton(Find<UI_Button>(d, "cancelButton")));
}

// Comparing whole vectors fixes the order as well as the texts. The order matters because the
// first entry is what an unsuitable stored format falls back to.
TEST(DialogOpening, OffersTheFormatsOfTheChannelLayoutInOrder) {
    Edit(kStereo, [](Dialog& d) {
        EXPECT_EQ(PopupTexts(d),
                  (std::vector<std::string>{"EBU Stereo (1000 Hz)", "EBU Stereo (400 Hz)"}));
    });
    Edit(kFiveOne, [](Dialog& d) {
        EXPECT_EQ(PopupTexts(d),
                  (std::vector<std::string>{"EBU Multichannel (5.1)", "BLITS (5.1)"}));
    });
}

TEST(DialogOpening, ShowsTitleLabelsAndTheStoredFormat) {
    // BLITS is the second 5.1 entry, so a popup that merely preselected its first entry would fail
    // here.
    const auto stored = With(kFiveOne, [](ToneSettings& s) { s.identifierFormat = kBlits; });
    Edit(stored, [](Dialog& d) {
        EXPECT_EQ(Utf8(d.GetTitle()), "Tone Settings");
        EXPECT_FALSE(d.IsClosed());
        EXPECT_EQ(Utf8(Frequency(d).GetLabel()), "Tone Frequency:");
        EXPECT_EQ(Utf8(Frequency(d).GetPostLabel()), "Hz");
        EXPECT_EQ(Utf8(Amplitude(d).GetLabel()), "Amplitude:");
        EXPECT_EQ(Utf8(Amplitude(d).GetPostLabel()), "dB");
        EXPECT_EQ(Utf8(Steady(d).GetText()), "Steady Tones");
        EXPECT_EQ(Utf8(Identify(d).GetText()), "Identify Channels");
        EXPECT_EQ(Utf8(Formats(d).GetLabel()), "Format:");
        // Guards the dereference on the next line. On failure the ASSERT leaves the lambda, and
        // the dialog then ends as if the user had closed it.
        ASSERT_NE(Formats(d).GetSelectedItem(), nullptr);
        EXPECT_EQ(Utf8(Formats(d).GetSelectedItem()->text), "BLITS (5.1)");
    });
}

struct ModeCase {
    int32_t mode;
    // The two radio values are held separately because an unknown mode switches both off, so one
    // cannot be derived from the other.
    kelui::ui::RadioValue steady, identify;
    bool fieldsDisabled, popupDisabled;
};

TEST(DialogOpening, ModeSelectsRadioButtonsAndControlStates) {
    // Modes 7 and -1 match neither radio button, yet the controls behave as in mode 0: the number
    // fields are enabled and the popup is disabled. Just mode 1 turns that around.
    const ModeCase cases[] = {
        {0, kRadioValueOn, kRadioValueOff, false, true},
        {1, kRadioValueOff, kRadioValueOn, true, false},
        {7, kRadioValueOff, kRadioValueOff, false, true},
        {-1, kRadioValueOff, kRadioValueOff, false, true},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        Edit(With(kStereo, [&](ToneSettings& s) { s.mode = c.mode; }), [&](Dialog& d) {
            EXPECT_EQ(Steady(d).GetValue(), c.steady);
            EXPECT_EQ(Identify(d).GetValue(), c.identify);
            EXPECT_EQ(Frequency(d).IsDisabled(), c.fieldsDisabled);
            EXPECT_EQ(Amplitude(d).IsDisabled(), c.fieldsDisabled);
            EXPECT_EQ(Formats(d).IsDisabled(), c.popupDisabled);
            EXPECT_FALSE(Steady(d).IsDisabled());
            EXPECT_FALSE(Identify(d).IsDisabled());
        });
    }
}

TEST(DialogOpening, AmplitudeShowsInDecibels) {
    // The display is 20 * log10(amplitude), limited to -300 through 0 and shown with one decimal.
    // 0.25 gives -12.04 and shows as -12.0, while 2.0 would give +6.02 and is held at 0.0. Zero
    // and negative amplitudes have no usable logarithm and show the floor, as does 1e-20, which
    // would be -400.
    const struct {
        float amplitude;
        const char* shown;
    } cases[] = {
        // clang-format off
        { 0.25f,  "-12.0"},
        {  1.0f,    "0.0"},
        {  0.0f, "-300.0"},
        { -1.0f, "-300.0"},
        {1e-15f, "-300.0"},
        {1e-20f, "-300.0"},
        {  0.5f,   "-6.0"},
        {  2.0f,    "0.0"},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amplitude);
        Edit(With(kStereo, [&](ToneSettings& s) { s.amplitude = c.amplitude; }),
             [&](Dialog& d) { EXPECT_EQ(Utf8(Amplitude(d).GetDisplayText()), c.shown); });
    }
}

TEST(DialogOpening, FrequencyRangeEndsAtHalfTheSampleRate) {
    // The maximum is exactly half the rate and is not rounded to whole hertz: 8000.5 gives
    // 4000.25. These halves are exact in binary, so plain equality is enough.
    const struct {
        float sampleRate;
        double maximum;
    } cases[] = {
        {48000.0f, 24000.0},
        {44100.0f, 22050.0},
        {96000.0f, 48000.0},
        {8000.5f, 4000.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampleRate);
        Edit(With(kStereo, [&](ToneSettings& s) { s.sampleRate = c.sampleRate; }), [&](Dialog& d) {
            EXPECT_EQ(Frequency(d).GetMaxValue(), c.maximum);
            EXPECT_EQ(Frequency(d).GetMinValue(), 1.0);
            // The stored 1000 Hz lies inside each of these ranges, so the smaller maximum at
            // 8000.5 Hz does not change what is shown.
            EXPECT_EQ(Utf8(Frequency(d).GetDisplayText()), "1000.0");
        });
    }
}

TEST(DialogOpening, DialogBelongsToTheMainWindow) {
    // With no main window set, the dialog still opens, without an owner.
    Edit(kStereo, [](Dialog& d) { EXPECT_EQ(d.GetOwner(), nullptr); });
    const boost::intrusive_ptr<kelworkspace::workspace::TopLevelWindow> window(
        new kelworkspace::workspace::TopLevelWindow(u"Main"));
    kelworkspace::host::SetMainTopLevelWindow(window);
    Edit(kStereo, [&](Dialog& d) { EXPECT_EQ(d.GetOwner(), window.get()); });
    // The main window is state shared by the whole process. It is cleared here so that later tests
    // again start without one.
    kelworkspace::host::SetMainTopLevelWindow(nullptr);
}

// What a front-end on a screen reads of the module's dialog.
struct ShownControl {
    kelui::host::ControlKind kind;
    std::string identifier;
    std::string label;
    bool enabled;

    // The comparison of the two vectors below needs element equality.
    bool operator==(const ShownControl&) const = default;
};

// Writes a node before its children, which gives reading order from top to bottom. Depth is not
// recorded, so the list proves order and content but not which box a control sits in.
void Flatten(const kelui::host::ControlDescription& node, std::vector<ShownControl>& out) {
    out.push_back({node.kind, node.identifier, Utf8(node.label), node.enabled});
    for (const auto& child : node.children) Flatten(child, out);
}

TEST(DialogOpening, AFrontEndReadsTheControlsInTheOrderOfTheScript) {
    using Kind = kelui::host::ControlKind;
    // Identify mode makes the two number fields appear disabled and the popup enabled in the list
    // below. The rate of 96000 puts the frequency maximum at 48000, which is checked further down.
    const auto identify = With(kFiveOne, [](ToneSettings& s) {
        s.mode = kModeIdentifyChannels;
        s.sampleRate = 96000.0f;
    });
    Edit(identify, [](Dialog& d) {
        const auto tree = kelui::host::DescribeControlTree(d);
        std::vector<ShownControl> shown;
        Flatten(tree, shown);
        const std::vector<ShownControl> expected = {
            // clang-format off
            {Kind::kDialog,           "ToneSettingsWithIdentifiersDialog", "Tone Settings",     true},
            {Kind::kColumn,           "",                                  "",                  true},
            {Kind::kGroupBox,         "",                                  "Audio Settings",    true},
            {Kind::kRadioButtonGroup, "radioGroup1",                       "",                  true},
            {Kind::kRadioButton,      "steadyTonesBtn",                    "Steady Tones",      true},
            {Kind::kGroupBox,         "",                                  "",                  true},
            {Kind::kRow,              "",                                  "",                  true},
            {Kind::kNumberField,      "frequencyHotTextNumber",            "Tone Frequency:",   false},
            {Kind::kNumberField,      "amplitudeHotTextNumber",            "Amplitude:",        false},
            {Kind::kRadioButton,      "identifyChannelsBtn",               "Identify Channels", true},
            {Kind::kGroupBox,         "",                                  "",                  true},
            {Kind::kPopup,            "identifierFormatPopup",             "Format:",           true},
            {Kind::kButtonRow,        "",                                  "",                  true},
            {Kind::kButton,           "okButton",                          "OK",                true},
            {Kind::kButton,           "cancelButton",                      "Cancel",            true},
            // clang-format on
        };
        EXPECT_EQ(shown, expected);
        // Range, unit, popup entries and the checked state are not part of ShownControl, so they
        // are read from the individual descriptions.
        const auto frequency = kelui::host::DescribeControl(Frequency(d));
        EXPECT_EQ(frequency.minimum, 1.0);
        EXPECT_EQ(frequency.maximum, 48000.0);
        EXPECT_EQ(Utf8(frequency.unit), "Hz");
        const auto formats = kelui::host::DescribeControl(Formats(d));
        // Must stop the lambda on a wrong size, since the next lines index both entries.
        ASSERT_EQ(formats.entries.size(), 2u);
        EXPECT_EQ(Utf8(formats.entries[0].text), "EBU Multichannel (5.1)");
        EXPECT_EQ(Utf8(formats.entries[1].text), "BLITS (5.1)");
        EXPECT_TRUE(kelui::host::DescribeControl(Identify(d)).checked);
    });
}

TEST(DialogWaysOut, CancelAndCloseLeaveTheSettingsAsTheyWere) {
    // The record is odd on purpose, so that a module writing back a tidied copy on cancel would be
    // noticed. The amplitude of 0.3 is about -10.46 dB and would not survive being rebuilt from
    // the rounded text in the field.
    const auto stored = With(kStereo, [](ToneSettings& s) {
        s.version = 7;
        s.identifierFormat = kBlits;  // does not fit stereo; only OK corrects it
        s.amplitude = 0.3f;
    });
    // The order of the edits matters. The frequency has to be typed while the number fields are
    // still enabled, because selecting the identify button disables them. The same selection
    // enables the popup, so the pick must come after it.
    const User edits = [](Dialog& d) {
        ASSERT_TRUE(TypeText(Frequency(d), "440"));
        ASSERT_TRUE(SelectRadioButton(Identify(d)));
        ASSERT_TRUE(PickPopupItem(Formats(d), u"EBU Stereo (400 Hz)"));
    };
    ExpectSameBytes(stored, Edit(stored, [&](Dialog& d) {
                        edits(d);
                        PressCancel(d);
                        EXPECT_TRUE(d.IsClosed());
                    }));
    ExpectSameBytes(stored, Edit(stored, [&](Dialog& d) {
                        edits(d);
                        EXPECT_TRUE(kelui::host::CloseWindow(d));
                    }));
    // A driver that just returns: the user closes the window.
    ExpectSameBytes(stored, Edit(stored, edits));
    // An empty user touches nothing at all, so this run shows that opening and dismissing the
    // dialog does not alter the record by itself.
    ExpectSameBytes(stored, Edit(stored, nullptr));
    ToneSettings storage = stored;
    // Edit has removed its driver by now, so the next call runs with nobody to answer the dialog.
    // EditSettings then still returns 0 and leaves the record alone, just as after a cancel.
    ASSERT_EQ(kelui::host::InstalledDialogDriver(), nullptr);
    EXPECT_EQ(0, testsupport::TheModule().EditSettings(storage, false, 0.0f));
    ExpectSameBytes(stored, storage);
}

// Once OK has run, the exchange holds the edits; a Cancel click queued behind
// it still reaches the button. Only the cancelled mark, which the settings
// selector reads, then keeps the edits from the storage.
TEST(DialogWaysOut, ACancelAfterOkLeavesTheSettingsAsTheyWere) {
    const auto stored = With(kStereo, [](ToneSettings& s) {
        s.version = 7;
        s.amplitude = 0.3f;
    });
    ExpectSameBytes(stored, Edit(stored, [](Dialog& d) {
                        // Both numbers are typed before the mode changes, because the fields
                        // refuse input once identify is selected.
                        ASSERT_TRUE(TypeText(Frequency(d), "440"));
                        ASSERT_TRUE(TypeText(Amplitude(d), "-24"));
                        ASSERT_TRUE(SelectRadioButton(Identify(d)));
                        PressOK(d);
                        ASSERT_TRUE(d.IsClosed());
                        // PressButton would refuse here, since the dialog is already closed.
                        // Notify delivers the click to the button without that check, which is how
                        // the queued click is imitated.
                        kelui::host::UserActionAccess::Notify(Find<UI_Button>(d, "cancelButton"));
                    }));
}

TEST(DialogWaysOut, OkStoresTheWholeWorkingCopy) {
    // Each value differs from the defaults, so a dialog that rebuilt the record from defaults
    // rather than copying it would show up in the comparison.
    const auto stored = With(kStereo, [](ToneSettings& s) {
        s.version = 7;
        s.sampleRate = 44100.0f;
        s.channelCount = 5;  // kept as read: the dialog goes by channelType
        s.amplitude = 0.3f;
    });
    // Nothing changed: only the format follows the popup, which already agrees.
    ExpectSameBytes(stored, Edit(stored, PressOK));
    const auto edited = Edit(stored, [](Dialog& d) {
        // 440.5 is exact in single precision and lies below the maximum of 22050, so it should be
        // stored without clamping or rounding.
        ASSERT_TRUE(TypeText(Frequency(d), "440.5"));
        ASSERT_TRUE(SelectRadioButton(Identify(d)));
        ASSERT_TRUE(PickPopupItem(Formats(d), u"EBU Stereo (400 Hz)"));
        PressOK(d);
        EXPECT_TRUE(d.IsClosed());
    });
    // The expected record starts from stored and changes three fields, so the version, rate,
    // channel count and amplitude are checked as unchanged too.
    ExpectSameBytes(With(stored,
                         [](ToneSettings& s) {
                             s.frequency = 440.5f;
                             s.mode = kModeIdentifyChannels;
                             s.identifierFormat = kEbuStereo400;
                         }),
                    edited);
}

TEST(DialogWaysOut, AStoredFormatThatDoesNotFitBecomesTheFirstEntry) {
    // A format that belongs to the other layout and a number outside the known formats are treated
    // alike: both become the first entry of the layout's popup. The last row is the counter-case,
    // a format that fits and is therefore kept.
    const struct {
        ToneSettings stored;
        // A plain integer, so that values such as -3 and 99, which stand for no format, can be
        // stored.
        int32_t format;
        IdentifierFormat expected;
    } cases[] = {
        {kStereo, kEbuMultichannel, kEbuStereo1000},
        {kStereo, kBlits, kEbuStereo1000},
        {kStereo, -3, kEbuStereo1000},
        {kFiveOne, kEbuStereo400, kEbuMultichannel},
        {kFiveOne, 99, kEbuMultichannel},
        {kStereo, kEbuStereo400, kEbuStereo400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const auto stored = With(c.stored, [&](ToneSettings& s) { s.identifierFormat = c.format; });
        const auto result = Edit(stored, [](Dialog& d) {
            // The popup already stands on a valid entry before OK is pressed, and its value agrees
            // with the selected item. OK then stores that value even though steady mode keeps the
            // popup disabled.
            EXPECT_EQ(Formats(d).GetValue(), Formats(d).GetSelectedItem()->value);
            PressOK(d);
        });
        EXPECT_EQ(result.identifierFormat, c.expected);
    }
}

TEST(DialogUser, EachPopupEntryStoresItsFormat) {
    const struct {
        ToneSettings stored;
        const char16_t* entry;
        IdentifierFormat format;
    } cases[] = {
        {kStereo, u"EBU Stereo (1000 Hz)", kEbuStereo1000},
        {kStereo, u"EBU Stereo (400 Hz)", kEbuStereo400},
        {kFiveOne, u"EBU Multichannel (5.1)", kEbuMultichannel},
        {kFiveOne, u"BLITS (5.1)", kBlits},
    };
    for (const auto& c : cases) {
        // Each entry is picked from four different starting formats. The result must not depend on
        // the start, whether the stored format fits the layout or was replaced on opening.
        for (int32_t startFormat = 0; startFormat < 4; ++startFormat) {
            const auto stored = With(c.stored, [&](ToneSettings& s) {
                // The popup takes picks in identify mode alone. In steady mode it is disabled.
                s.mode = kModeIdentifyChannels;
                s.identifierFormat = startFormat;
            });
            const auto result = Edit(stored, [&](Dialog& d) {
                ASSERT_TRUE(PickPopupItem(Formats(d), c.entry));
                PressOK(d);
            });
            EXPECT_EQ(result.identifierFormat, c.format) << Utf8(kelcore::UTF16String(c.entry));
            EXPECT_EQ(result.mode, kModeIdentifyChannels);
        }
    }
}

TEST(DialogUser, AnEntryOfTheOtherLayoutIsNotOffered) {
    // Identify mode enables the popup, so the refusal below comes from the absent entry and not
    // from a disabled control.
    Edit(With(kStereo, [](ToneSettings& s) { s.mode = kModeIdentifyChannels; }),
         [](Dialog& d) { EXPECT_FALSE(PickPopupItem(Formats(d), u"BLITS (5.1)")); });
}

TEST(DialogUser, RadioButtonsSwitchModeAndControlStatesAtOnce) {
    // The checks between selecting and pressing OK prove that the controls change with the click
    // itself, not when the settings are stored.
    const auto identified = Edit(kStereo, [](Dialog& d) {
        ASSERT_TRUE(SelectRadioButton(Identify(d)));
        EXPECT_EQ(Steady(d).GetValue(), kRadioValueOff);
        EXPECT_TRUE(Frequency(d).IsDisabled());
        EXPECT_TRUE(Amplitude(d).IsDisabled());
        EXPECT_FALSE(Formats(d).IsDisabled());
        EXPECT_FALSE(TypeText(Frequency(d), "500"));  // disabled fields refuse the user
        PressOK(d);
    });
    EXPECT_EQ(identified.mode, kModeIdentifyChannels);
    // The refused 500 must not have reached the record, which keeps the 1000 Hz it started with.
    EXPECT_EQ(identified.frequency, 1000.0f);

    // Mode 1 starts with the identify button on, mode 7 with both off. Selecting steady has to
    // store the steady mode from either state.
    for (int32_t mode : {1, 7}) {
        const auto steady =
            Edit(With(kStereo, [&](ToneSettings& s) { s.mode = mode; }), [](Dialog& d) {
                ASSERT_TRUE(SelectRadioButton(Steady(d)));
                EXPECT_EQ(Identify(d).GetValue(), kRadioValueOff);
                EXPECT_FALSE(Frequency(d).IsDisabled());
                EXPECT_TRUE(Formats(d).IsDisabled());
                PressOK(d);
            });
        EXPECT_EQ(steady.mode, kModeSteadyTone) << mode;
    }
    // Selecting identify on a record of mode 7, then back to steady.
    const auto back = Edit(With(kFiveOne, [](ToneSettings& s) { s.mode = 7; }), [](Dialog& d) {
        ASSERT_TRUE(SelectRadioButton(Identify(d)));
        ASSERT_TRUE(SelectRadioButton(Steady(d)));
        PressOK(d);
    });
    // The last selection decides. The unknown 7 is not brought back by returning to the first
    // group of controls.
    EXPECT_EQ(back.mode, kModeSteadyTone);
}

// What typing into a field stores; a refused text stores nothing.
struct TypedCase {
    const char* field;
    const char* text;
    bool accepted;
    float frequency;
    float amplitude;
};

TEST(DialogUser, TypedValuesAreClampedConvertedOrRefused) {
    // Numbers outside the range are accepted and moved to the nearest limit: 30000 becomes 24000,
    // half of the 48000 rate, and -50 becomes 1. Text that is no finite number is refused, and
    // 1e400 counts as such because it overflows a double. Spaces around a number are allowed, as
    // in the 997.3 row, but not inside it. For amplitude, 6 dB is held at 0 dB and stores 1.0,
    // while -1000 is held at -300.
    const TypedCase cases[] = {
        {"frequencyHotTextNumber", "440", true, 440.0f, 0.25f},
        {"frequencyHotTextNumber", " 997.3 ", true, 997.3f, 0.25f},
        {"frequencyHotTextNumber", "30000", true, 24000.0f, 0.25f},
        {"frequencyHotTextNumber", "0", true, 1.0f, 0.25f},
        {"frequencyHotTextNumber", "-50", true, 1.0f, 0.25f},
        {"frequencyHotTextNumber", "1e3", true, 1000.0f, 0.25f},
        {"frequencyHotTextNumber", "1e400", false, 1000.0f, 0.25f},
        {"frequencyHotTextNumber", "abc", false, 1000.0f, 0.25f},
        {"frequencyHotTextNumber", "12abc", false, 1000.0f, 0.25f},
        {"frequencyHotTextNumber", "", false, 1000.0f, 0.25f},
        {"frequencyHotTextNumber", "nan", false, 1000.0f, 0.25f},
        {"frequencyHotTextNumber", "inf", false, 1000.0f, 0.25f},
        {"amplitudeHotTextNumber", "0", true, 1000.0f, 1.0f},
        {"amplitudeHotTextNumber", "6", true, 1000.0f, 1.0f},
        {"amplitudeHotTextNumber", "-6", true, 1000.0f, std::pow(10.0f, -6.0f / 20.0f)},
        {"amplitudeHotTextNumber", "-300", true, 1000.0f, std::pow(10.0f, -15.0f)},
        {"amplitudeHotTextNumber", "-1000", true, 1000.0f, std::pow(10.0f, -15.0f)},
        {"amplitudeHotTextNumber", "-12..0", false, 1000.0f, 0.25f},
        {"amplitudeHotTextNumber", "- 3", false, 1000.0f, 0.25f},
    };
    for (const TypedCase& c : cases) {
        // The quotes keep blank and empty texts visible in a failure message.
        SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
        const auto result = Edit(kStereo, [&](Dialog& d) {
            EXPECT_EQ(TypeText(Find<UI_HotTextNumber>(d, c.field), c.text), c.accepted);
            // OK is pressed even after a refused text, which shows that the refusal neither blocks
            // the dialog nor leaves a half-read value behind.
            PressOK(d);
        });
        // Comparing bit patterns demands the exact float, with no tolerance. Rows that type a
        // frequency thereby also prove that the untouched amplitude is not converted to decibels
        // and back.
        EXPECT_EQ(std::bit_cast<uint32_t>(result.frequency), std::bit_cast<uint32_t>(c.frequency));
        EXPECT_EQ(std::bit_cast<uint32_t>(result.amplitude), std::bit_cast<uint32_t>(c.amplitude));
    }
}

// The conversions as single-precision formulas, evaluated at run time as the
// module evaluates them (a constant argument would be folded by the compiler).
float SinglePrecisionAmplitude(float decibels) {
    volatile float exponent = decibels / 20.0f;
    return std::pow(10.0f, exponent);
}
// The widening to double comes last, so the result carries the rounding of a float. Taking the
// logarithm in double would give different low bits and break the exact comparison in the test
// below.
double SinglePrecisionDecibels(float amplitude) {
    volatile float clamped = amplitude;
    return static_cast<double>(20.0f * std::log10(clamped));
}

// Values whose single- and double-precision results differ in the last bits.
TEST(DialogUser, DecibelsConvertInSinglePrecision) {
    // These values lie inside the range, so no limit hides the conversion. -299.5 sits just above
    // the floor and leads to an exponent of -14.975.
    for (const char* typed : {"-24", "-18", "-299.5"}) {
        SCOPED_TRACE(typed);
        const auto result = Edit(kStereo, [&](Dialog& d) {
            ASSERT_TRUE(TypeText(Amplitude(d), typed));
            PressOK(d);
        });
        EXPECT_EQ(std::bit_cast<uint32_t>(result.amplitude),
                  std::bit_cast<uint32_t>(SinglePrecisionAmplitude(std::stof(typed))));
    }
    for (float amplitude : {0.25f, 0.3f, 0.063f}) {
        SCOPED_TRACE(amplitude);
        Edit(With(kStereo, [&](ToneSettings& s) { s.amplitude = amplitude; }), [&](Dialog& d) {
            // The field holds its value as a double, yet it must equal the single-precision result
            // exactly. The rounding for display affects the text alone.
            EXPECT_EQ(Amplitude(d).GetValue(), SinglePrecisionDecibels(amplitude));
        });
    }
}

TEST(DialogUser, MinusThreeHundredDecibelsStoresOneFemto) {
    const auto result = Edit(kStereo, [](Dialog& d) {
        ASSERT_TRUE(TypeText(Amplitude(d), "-300"));
        PressOK(d);
    });
    // The lowest level is stored as a tiny positive amplitude and not as zero. The tolerance is
    // one millionth of the expected value, so a stored zero would fail.
    EXPECT_NEAR(result.amplitude, 1e-15f, 1e-21f);
}

TEST(DialogUser, TheLastValueTypedCounts) {
    const auto result = Edit(kStereo, [](Dialog& d) {
        ASSERT_TRUE(TypeText(Frequency(d), "100"));
        ASSERT_TRUE(TypeText(Frequency(d), "200"));
        // A refused text leaves the previous entry standing, so 200 and not the original 1000 is
        // stored.
        ASSERT_FALSE(TypeText(Frequency(d), "x"));
        PressOK(d);
    });
    EXPECT_EQ(result.frequency, 200.0f);
}

TEST(DialogUser, AfterOkTheDialogNoLongerReacts) {
    const auto result = Edit(kStereo, [](Dialog& d) {
        ASSERT_TRUE(TypeText(Frequency(d), "100"));
        PressOK(d);
        // Closing the dialog makes its controls refuse further input, so the 100 typed before OK
        // is what remains. Refusal is reported by a false return here, not by an exception.
        EXPECT_FALSE(TypeText(Frequency(d), "200"));
        EXPECT_FALSE(PressButton(Find<UI_Button>(d, "cancelButton")));
    });
    EXPECT_EQ(result.frequency, 100.0f);
}

TEST(DialogUser, ScriptedStepsDriveTheDialog) {
    const auto result = Edit(kStereo, nullptr);  // no-op, then the scripted run:
    ExpectSameBytes(kStereo, result);
    ToneSettings storage = kStereo;
    {
        // Edit installs a callback of its own, so the scripted run has to set up its driver and
        // call EditSettings directly. Each step is a verb, a control identifier and, for typing,
        // the text.
        const kelui::host::ScopedDialogDriver driver(
            std::make_shared<kelui::host::ScriptedDialogDriver>(
                std::vector<std::string>{"type frequencyHotTextNumber 250",
                                         "type amplitudeHotTextNumber -20", "press okButton"}));
        EXPECT_EQ(0, testsupport::TheModule().EditSettings(storage, false, 0.0f));
    }
    EXPECT_EQ(storage.frequency, 250.0f);
    // -20 dB is an exponent of -20 / 20 = -1, so the stored amplitude is 0.1.
    EXPECT_EQ(storage.amplitude, std::pow(10.0f, -1.0f));
}

TEST(DialogUser, BadTextInAScriptRaisesAndLeavesTheStorage) {
    ToneSettings storage = kStereo;
    // A text that TypeText would merely refuse is an error in a script. The exception passes
    // through EditSettings to the caller, and the record keeps its bytes.
    const kelui::host::ScopedDialogDriver driver(
        std::make_shared<kelui::host::ScriptedDialogDriver>(
            std::vector<std::string>{"type frequencyHotTextNumber abc", "press okButton"}));
    EXPECT_THROW(testsupport::TheModule().EditSettings(storage, false, 0.0f),
                 kelui::host::DialogScriptError);
    ExpectSameBytes(kStereo, storage);
}

}  // namespace

// A driver may keep what it found; once the dialog is gone, its controls are
// detached and no longer reach the dialog's code.
TEST(DialogUser, ControlsHeldPastTheRunRefuseTheUser) {
    // Counted pointers keep the controls alive after the dialog has gone. A plain reference from
    // Find would dangle by the time it is used below.
    boost::intrusive_ptr<UI_Button> ok;
    boost::intrusive_ptr<UI_HotTextNumber> frequency;
    boost::intrusive_ptr<UI_RadioButton> identify;
    boost::intrusive_ptr<UI_Popup> formats;
    const auto result = Edit(kStereo, [&](Dialog& d) {
        ok = &Find<UI_Button>(d, "okButton");
        frequency = &Frequency(d);
        identify = &Identify(d);
        formats = &Formats(d);
    });
    // The callback just collected controls and pressed nothing, so the run ends like a closed
    // window.
    ExpectSameBytes(kStereo, result);
    EXPECT_FALSE(PressButton(*ok));
    EXPECT_FALSE(TypeText(*frequency, "440"));
    EXPECT_FALSE(SelectRadioButton(*identify));
    EXPECT_FALSE(PickPopupItem(*formats, u"EBU Stereo (400 Hz)"));
    // The cleared parent shows that the button was detached from the dialog's tree and not merely
    // disabled.
    EXPECT_EQ(ok->GetParent(), nullptr);
}
