// The settings dialog of the built module as a real Qt window, driven with
// real input events (QTest keys and mouse clicks), compared with what the
// headless driver produces for the same choices.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <boost/make_shared.hpp>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DialogWindow/WindowDialogDriver.h"
#include "TheModule.h"
#include "ToneSettings.h"
#include "kelui/ScriptedDialogDriver.h"
#include "kelui/UI_Button.h"
#include "kelui/UI_NodeManager.h"
#include "kelworkspace/WorkspaceHost.h"

namespace {

using barsandtone::dialogwindow::DialogWindow;
using barsandtone::dialogwindow::WindowDialogDriver;
using barsandtone::dialogwindow::WindowOutcome;
using User = std::function<void(DialogWindow&)>;

// Runs the module's settings dialog in a window and checks what the user sees, what is stored and
// how the run ends. EditInWindow is the centre: it installs a WindowDialogDriver, calls
// EditSettings on a copy of a record, and lets a callback act on the window while that call is
// still running. EditHeadless makes the same edit from scripted steps, so that the two records can
// be compared. The callback must close the window before it returns. The dialog driver and the
// host's main window are shared by the whole process, so both are put back after use.
constexpr ToneSettings kStereo = kDefaultToneSettings;
constexpr ToneSettings kFiveOne{1,       48000.0f, kChannelType51,  6, kModeSteadyTone,
                                1000.0f, 0.25f,    kEbuMultichannel};

// Takes the record by value, so the constants above stay as they are and the changed copy is
// returned.
ToneSettings With(ToneSettings settings, const std::function<void(ToneSettings&)>& change) {
    change(settings);
    return settings;
}

// Compares the memory of the whole record, so a difference in a field that the message does not
// print fails too. There is no tolerance for floats: both drivers have to store the same bits.
void ExpectSameBytes(const ToneSettings& expected, const ToneSettings& actual) {
    EXPECT_EQ(0, std::memcmp(&expected, &actual, sizeof expected))
        << "mode " << actual.mode << ", frequency " << actual.frequency << ", amplitude "
        << actual.amplitude << ", format " << actual.identifierFormat;
}

// The record after the edit, together with how the window ended, since a cancelled edit is seen in
// both.
struct Edited {
    ToneSettings settings;
    WindowOutcome outcome;
};

// EditSettings through the built module with the dialog shown as a window
// and user acting on it once it is active. A user that leaves the window open
// fails the test; the window is then closed so that the run ends.
Edited EditInWindow(const ToneSettings& stored, const User& user, QWidget* mainWindow = nullptr) {
    // EditSettings writes into this copy, which leaves the caller's record available for
    // comparison.
    ToneSettings storage = stored;
    int shown = 0;
    // The callback runs inside the EditSettings call below, so it may hold references to the
    // locals of this function.
    const auto driver = std::make_shared<WindowDialogDriver>(mainWindow, [&](DialogWindow& window) {
        ++shown;
        // Keyboard focus needs an active window, so no key is sent before this.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        user(window);
        if (window.Outcome() == WindowOutcome::kOpen) {
            ADD_FAILURE() << "the user left the window open";
            // EditSettings does not return while the dialog is open, so closing it here is what
            // ends the run.
            window.close();
        }
    });
    {
        // The driver is in force only within this block and is removed before the result is read.
        const kelui::host::ScopedDialogDriver installed(driver);
        // Zero is expected for a cancelled dialog as well, so the outcome has to come from the
        // driver and not from this result.
        EXPECT_EQ(0, testsupport::TheModule().EditSettings(storage, false, 0.0f));
    }
    // Catches an edit that never showed the dialog, in which case none of the checks in the
    // callback would have run.
    EXPECT_EQ(shown, 1) << "dialog runs";
    return {storage, driver->LastOutcome()};
}

// The same edit with the headless driver playing these steps.
ToneSettings EditHeadless(const ToneSettings& stored, const std::vector<std::string>& steps) {
    // The arguments match those of EditInWindow, so only the driver can make the two results
    // differ.
    ToneSettings storage = stored;
    const kelui::host::ScopedDialogDriver driver(
        std::make_shared<kelui::host::ScriptedDialogDriver>(steps));
    EXPECT_EQ(0, testsupport::TheModule().EditSettings(storage, false, 0.0f));
    return storage;
}

// Looks through all descendants and matches the type as well as the name, so a control built as
// the wrong kind of widget counts as not found. Throwing avoids a null reference in the callers.
template <class Widget>
Widget& Find(const QWidget& window, const char* name) {
    auto* widget = window.findChild<Widget*>(name);
    if (widget == nullptr) throw std::runtime_error(std::string("no widget ") + name);
    return *widget;
}

// These short accessors use the identifiers of the dialog's controls, the same names that the
// headless steps give.
QLineEdit& Frequency(const DialogWindow& w) {
    return Find<QLineEdit>(w, "frequencyHotTextNumber");
}
QLineEdit& Level(const DialogWindow& w) {
    return Find<QLineEdit>(w, "amplitudeHotTextNumber");
}
QRadioButton& Steady(const DialogWindow& w) {
    return Find<QRadioButton>(w, "steadyTonesBtn");
}
QRadioButton& Identify(const DialogWindow& w) {
    return Find<QRadioButton>(w, "identifyChannelsBtn");
}
QComboBox& Formats(const DialogWindow& w) {
    return Find<QComboBox>(w, "identifierFormatPopup");
}
QPushButton& Ok(const DialogWindow& w) {
    return Find<QPushButton>(w, "okButton");
}

// Replaces the field's text as a user does: select all, type, leave with Tab.
void TypeInto(QLineEdit& edit, const char* text) {
    edit.setFocus(Qt::OtherFocusReason);
    // The old text is selected so that the typed characters replace it instead of being added to
    // it.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, text);
    // Leaving the field commits the text, so the caller can read the corrected value straight
    // afterwards.
    QTest::keyClick(&edit, Qt::Key_Tab);
}

// A click where a user clicks a button: a radio button reacts on its
// indicator and its text only, not on the empty rest of its row.
void Click(QWidget& widget) {
    // Half the height from the left edge falls on the round indicator, whatever the width of the
    // row.
    const QPoint where = qobject_cast<QRadioButton*>(&widget) != nullptr
                             ? QPoint(widget.height() / 2, widget.height() / 2)
                             : widget.rect().center();
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, where);
}

std::vector<std::string> ComboTexts(const QComboBox& combo) {
    std::vector<std::string> texts;
    for (int i = 0; i < combo.count(); ++i) texts.push_back(combo.itemText(i).toStdString());
    return texts;
}

// The widgets that Tab visits, from the first, by object name.
std::vector<std::string> TabOrder(DialogWindow& window) {
    std::vector<std::string> order;
    QWidget* first = &Steady(window);
    first->setFocus(Qt::TabFocusReason);
    // Ends when the focus comes back to the first widget. The limit of 20 steps stops the walk if
    // the focus circles without reaching it again.
    for (int step = 0; step < 20; ++step) {
        QWidget* focused = QApplication::focusWidget();
        // At step 0 the focused widget is the first one by design, so the comparison starts with
        // the next step.
        if (focused == nullptr || (step > 0 && focused == first)) break;
        order.push_back(focused->objectName().toStdString());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    return order;
}

// Two channel layouts share one set of controls and differ in the formats offered. The amplitude
// 0.25 shows as -12.0 because 20 x log10(0.25) is about -12.04.
TEST(DialogWindow, BuiltFromTheModulesLayoutInScriptOrder) {
    const struct {
        ToneSettings stored;
        std::vector<std::string> entries;
    } cases[] = {
        {kStereo, {"EBU Stereo (1000 Hz)", "EBU Stereo (400 Hz)"}},
        {kFiveOne, {"EBU Multichannel (5.1)", "BLITS (5.1)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.channelCount);
        const auto edited = EditInWindow(c.stored, [&](DialogWindow& w) {
            EXPECT_EQ(w.windowTitle(), "Tone Settings");
            EXPECT_TRUE(w.isModal());
            const auto boxes = w.findChildren<QGroupBox*>();
            // A failed ASSERT leaves only this callback, not the test. The window then stays open,
            // and EditInWindow reports that and closes it.
            ASSERT_EQ(boxes.size(), 3);
            EXPECT_EQ(boxes[0]->title(), "Audio Settings");
            EXPECT_EQ(Steady(w).text(), "Steady Tones");
            EXPECT_TRUE(Steady(w).isChecked());
            EXPECT_EQ(Identify(w).text(), "Identify Channels");
            EXPECT_FALSE(Identify(w).isChecked());
            EXPECT_EQ(Frequency(w).text(), "1000.0");
            EXPECT_EQ(Level(w).text(), "-12.0");
            // The upper end is half of the record's 48000 Hz sample rate.
            EXPECT_EQ(Frequency(w).toolTip(), "1.0 to 24000.0 Hz");
            EXPECT_EQ(Level(w).toolTip(), "-300.0 to 0.0 dB");
            EXPECT_EQ(ComboTexts(Formats(w)), c.entries);
            EXPECT_FALSE(Formats(w).isEnabled());  // steady tones: the popup is off
            EXPECT_EQ(Ok(w).text(), "OK");
            EXPECT_TRUE(Ok(w).isDefault());
            EXPECT_EQ(Find<QPushButton>(w, "cancelButton").text(), "Cancel");
            std::vector<std::string> labels;
            for (const QLabel* label : w.findChildren<QLabel*>()) {
                labels.push_back(label->text().toStdString());
            }
            EXPECT_EQ(labels, (std::vector<std::string>{"Tone Frequency:", "Hz", "Amplitude:", "dB",
                                                        "Format:"}));
            // The format popup is missing from this order because it is disabled while steady
            // tones are selected.
            EXPECT_EQ(TabOrder(w),
                      (std::vector<std::string>{"steadyTonesBtn", "frequencyHotTextNumber",
                                                "amplitudeHotTextNumber", "identifyChannelsBtn",
                                                "okButton", "cancelButton"}));
            w.Cancel();
        });
        EXPECT_EQ(edited.outcome, WindowOutcome::kRejected);
    }
}

// The same 30000 is cut to 24000 at a 48 kHz sample rate but kept at 96 kHz, where the limit is
// 48000. The last case tests the lower end, where 0.2 rises to 1.0. Text and stored value are both
// checked, so the field cannot show one number and save another.
TEST(DialogWindow, FrequencyRangeEndsAtHalfTheSampleRateInTheWidgetToo) {
    const struct {
        float sampleRate;
        const char* typed;
        const char* shown;
        float stored;
    } cases[] = {
        {48000.0f, "30000", "24000.0", 24000.0f},
        {96000.0f, "30000", "30000.0", 30000.0f},
        {44100.0f, "0.2", "1.0", 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampleRate);
        const auto stored = With(kStereo, [&](ToneSettings& s) { s.sampleRate = c.sampleRate; });
        const auto edited = EditInWindow(stored, [&](DialogWindow& w) {
            TypeInto(Frequency(w), c.typed);
            EXPECT_EQ(Frequency(w).text(), c.shown);
            Click(Ok(w));
        });
        EXPECT_EQ(edited.settings.frequency, c.stored);
    }
}

// The choices of the walk-through, by keyboard and mouse.
TEST(DialogWindow, RealInputEventsStoreWhatTheHeadlessDriverStores) {
    const auto edited = EditInWindow(kFiveOne, [](DialogWindow& w) {
        // The numbers are typed first because choosing identification disables both fields.
        TypeInto(Frequency(w), "440");
        TypeInto(Level(w), "-20");
        EXPECT_EQ(Level(w).text(), "-20.0");
        Click(Identify(w));
        // What the dialog's code switched shows at once.
        EXPECT_TRUE(Identify(w).isChecked());
        EXPECT_FALSE(Steady(w).isChecked());
        EXPECT_FALSE(Frequency(w).isEnabled());
        EXPECT_FALSE(Level(w).isEnabled());
        // The Down key below needs an enabled popup, so the callback stops here if there is none.
        ASSERT_TRUE(Formats(w).isEnabled());
        Formats(w).setFocus(Qt::TabFocusReason);
        // One step down goes from the first entry to the second, and no list has to be opened.
        QTest::keyClick(&Formats(w), Qt::Key_Down);
        EXPECT_EQ(Formats(w).currentText(), "BLITS (5.1)");
        Click(Ok(w));
    });
    EXPECT_EQ(edited.outcome, WindowOutcome::kAccepted);
    // The same actions in the same order, so any difference in the bytes comes from the window.
    const ToneSettings headless =
        EditHeadless(kFiveOne, {"type frequencyHotTextNumber 440",
                                "type amplitudeHotTextNumber -20", "select identifyChannelsBtn",
                                "pick identifierFormatPopup BLITS (5.1)", "press okButton"});
    ExpectSameBytes(headless, edited.settings);
    EXPECT_EQ(edited.settings.mode, kModeIdentifyChannels);
    EXPECT_EQ(edited.settings.identifierFormat, kBlits);
    // The frequency typed before the mode changed is kept, although its field is disabled by then.
    EXPECT_EQ(edited.settings.frequency, 440.0f);
}

// Neither Tab nor a click is used: one Return has to commit the text and then press OK as the
// default button. If OK came first, the old 1000 Hz would be stored.
TEST(DialogWindow, EnterCommitsTheFieldAndPressesOk) {
    const auto edited = EditInWindow(kStereo, [](DialogWindow& w) {
        Frequency(w).setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&Frequency(w), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&Frequency(w), "250");
        QTest::keyClick(&Frequency(w), Qt::Key_Return);
    });
    EXPECT_EQ(edited.outcome, WindowOutcome::kAccepted);
    ExpectSameBytes(EditHeadless(kStereo, {"type frequencyHotTextNumber 250", "press okButton"}),
                    edited.settings);
}

TEST(DialogWindow, TextTheFieldRefusesLeavesItsValue) {
    const auto edited = EditInWindow(kStereo, [](DialogWindow& w) {
        TypeInto(Frequency(w), "12abc");
        // The whole text is refused, so the field returns to 1000.0 and does not keep the 12 in
        // front.
        EXPECT_EQ(Frequency(w).text(), "1000.0");
        Frequency(w).setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&Frequency(w), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&Frequency(w), "500");  // typed, not committed: OK commits it
        Click(Ok(w));
    });
    EXPECT_EQ(edited.settings.frequency, 500.0f);
}

TEST(DialogWindow, CancelEscapeAndWindowCloseLeaveTheRecordAsItWas) {
    // The record is given values that accepting the dialog would not leave alone, so even a
    // corrected copy written on cancel would show.
    const auto stored = With(kStereo, [](ToneSettings& s) {
        s.version = 7;
        s.identifierFormat = kBlits;  // does not fit stereo; only OK corrects it
    });
    // Both a field and the mode are changed first, so there is something that could wrongly be
    // saved.
    const User edits = [](DialogWindow& w) {
        TypeInto(Frequency(w), "440");
        Click(Identify(w));
    };
    const User cancel = [](DialogWindow& w) { Click(Find<QPushButton>(w, "cancelButton")); };
    const User escape = [](DialogWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); };
    const User close = [](DialogWindow& w) { EXPECT_TRUE(w.close()); };
    const struct {
        const char* how;
        // A reference, so the named callbacks above have to live as long as this table.
        const User& end;
        WindowOutcome outcome;
    } cases[] = {
        {"Cancel", cancel, WindowOutcome::kRejected},
        {"Escape", escape, WindowOutcome::kRejected},
        {"close", close, WindowOutcome::kClosed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const auto edited = EditInWindow(stored, [&](DialogWindow& w) {
            edits(w);
            c.end(w);
        });
        // Closing the window is told apart from Cancel and Escape, though the record stays the
        // same in all three.
        EXPECT_EQ(edited.outcome, c.outcome);
        ExpectSameBytes(stored, edited.settings);
    }
}

// The visible label that a screen reader reads out with the control.
std::string LabelledBy(QAccessibleInterface& accessible) {
    // The first label found is returned from inside the loop; a control with no such relation
    // gives an empty text, as OK and Cancel do.
    for (const auto& [label, relation] : accessible.relations(QAccessible::Label)) {
        return label->text(QAccessible::Name).toStdString();
    }
    return "";
}

// The spoken name leaves out the colon of the visible label, so "Tone Frequency:" on the screen is
// read as "Tone Frequency". Radio buttons carry their own text and are related to the title of
// their group.
TEST(DialogWindow, EveryControlIsNamedForScreenReadersByItsLabel) {
    EditInWindow(kFiveOne, [](DialogWindow& w) {
        const struct {
            const char* widget;
            const char* name;
            const char* label;  // what names it on the screen beside it: a label, a group
        } cases[] = {
            // clang-format off
            {"steadyTonesBtn",         "Steady Tones",      "Audio Settings"},
            {"frequencyHotTextNumber", "Tone Frequency",    "Tone Frequency:"},
            {"amplitudeHotTextNumber", "Amplitude",         "Amplitude:"},
            {"identifyChannelsBtn",    "Identify Channels", "Audio Settings"},
            {"identifierFormatPopup",  "Format",            "Format:"},
            {"okButton",               "OK",                ""},
            {"cancelButton",           "Cancel",            ""},
            // clang-format on
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.widget);
            QWidget& widget = Find<QWidget>(w, c.widget);
            EXPECT_EQ(widget.accessibleName().toStdString(), c.name);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
            // The interface is used right after this, so a missing one has to end the callback.
            ASSERT_NE(accessible, nullptr);
            // On Linux a popup's accessible name is its current entry; its label
            // comes through the relation.
            if (qobject_cast<QComboBox*>(&widget) == nullptr) {
                EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), c.name);
            }
            EXPECT_EQ(LabelledBy(*accessible), c.label);
        }
        // The unit stands in a label of its own beside the field, so it is passed on as the
        // description.
        EXPECT_EQ(Frequency(w).accessibleDescription(), "Hz");
        w.Cancel();
    });
}

// The driver gets the same widget in both runs, but it becomes the parent only once the host has a
// main window of its own. The pair of runs shows that the host's state decides this.
TEST(DialogWindow, ModalOverTheHostsMainWindow) {
    QWidget mainWidget;
    mainWidget.setWindowTitle("Main");
    EditInWindow(
        kStereo,
        [&](DialogWindow& w) {
            EXPECT_EQ(w.parentWidget(), nullptr);  // the host has no main window
            w.Cancel();
        },
        &mainWidget);
    const boost::intrusive_ptr<kelworkspace::workspace::TopLevelWindow> window(
        new kelworkspace::workspace::TopLevelWindow(u"Main"));
    kelworkspace::host::SetMainTopLevelWindow(window);
    EditInWindow(
        kStereo,
        [&](DialogWindow& w) {
            EXPECT_EQ(w.parentWidget(), &mainWidget);
            EXPECT_TRUE(w.isModal());
            w.Cancel();
        },
        &mainWidget);
    // The main window belongs to the host and not to this test, so without this call later dialogs
    // would still find it set.
    kelworkspace::host::SetMainTopLevelWindow(nullptr);
}

// What a handler raises ends the run and leaves it after the window is gone.
TEST(DialogWindow, WhatTheDialogsCodeRaisesLeavesTheRun) {
    // A small dialog made here, because the test needs a control whose handler throws.
    const boost::intrusive_ptr<kelui::ui::UI_Dialog> dialog(new kelui::ui::UI_Dialog);
    const boost::intrusive_ptr<kelui::ui::UI_Button> button(new kelui::ui::UI_Button);
    button->SetIdentifier("raise");
    button->SetText(u"Raise");
    button->NotifyWhenChanged(boost::make_shared<kelui::ui::UI_ControlView::ChangeHandler>(
        [](kelui::ui::Message*) { throw std::runtime_error("from the handler"); }));
    dialog->AddChild(button);
    // The click happens while the dialog is running, so the exception starts inside Qt's event
    // handling and has to be carried out to the caller of RunModal.
    const auto driver = std::make_shared<WindowDialogDriver>(
        nullptr, [](DialogWindow& w) { Find<QPushButton>(w, "raise").click(); });
    const kelui::host::ScopedDialogDriver installed(driver);
    // Goes straight to RunModal, without EditSettings, so the exception is seen just as the dialog
    // run passes it on.
    EXPECT_THROW(kelui::ui::UI_NodeManager::Get(false)->GetDefaultDrawSupplier()->RunModal(*dialog),
                 std::runtime_error);
    // A run ended by an exception has its own outcome, so it cannot be taken for a cancelled one.
    EXPECT_EQ(driver->LastOutcome(), WindowOutcome::kFailed);
}

}  // namespace

// The window needs a QApplication for the whole run; without a display the
// tests use Qt's offscreen platform.
int main(int argc, char** argv) {
    // Qt chooses its platform while QApplication is constructed, so this must come first. A value
    // that is already set wins, which lets the tests run on a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // GoogleTest removes its own flags from the arguments before Qt reads the rest.
    testing::InitGoogleTest(&argc, argv);
    // Lives on the stack of main, so it exists before the first widget and until the last test has
    // finished.
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
