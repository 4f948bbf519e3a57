// The host's dialog driver: the user's actions, their notifications, and the
// modal run with and without a driver.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelui/DialogDriver.h"
#include "kelui/ScriptedDialogDriver.h"
#include "kelui/UI_Container.h"
#include "kelui/UI_HotTextNumber.h"
#include "kelui/UI_NodeManager.h"

namespace {

using namespace kelui::ui;
namespace host = kelui::host;

// A small dialog: a field, a radio group of two, a popup and a button.
struct TestDialog {
    // These pointers share ownership of the controls, so a test can still reach a control after
    // the dialog has let go of its children.
    boost::intrusive_ptr<UI_Dialog> dialog{new UI_Dialog};
    boost::intrusive_ptr<UI_HotTextNumber> field{new UI_HotTextNumber};
    boost::intrusive_ptr<UI_RadioButtonGroup> group{new UI_RadioButtonGroup};
    boost::intrusive_ptr<UI_RadioButton> first{new UI_RadioButton}, second{new UI_RadioButton};
    boost::intrusive_ptr<UI_Popup> popup{new UI_Popup};
    boost::intrusive_ptr<UI_Button> button{new UI_Button};
    // Names of the controls that notified, in order. The handlers append to it through the
    // captured this, so the struct must stay where it was constructed: a copied or moved dialog
    // would still log into the first one.
    std::vector<std::string> log;

    // Builds the tree, attaches the handlers and opens the dialog last, so a test starts with an
    // open dialog and an empty log. The range of 0 to 100 is what the clamping checks rely on.
    TestDialog() {
        field->SetIdentifier("field");
        field->SetMinValue(0.0);
        field->SetMaxValue(100.0);
        first->SetIdentifier("first");
        second->SetIdentifier("second");
        popup->SetIdentifier("popup");
        // The order gives the values used below: Alpha is 0 and Beta Gamma is 1. The space in the
        // second text lets the tests check texts of more than one word.
        popup->AddItem(u"Alpha");
        popup->AddItem(u"Beta Gamma");
        button->SetIdentifier("button");
        // The radio buttons hang below the group, not directly below the dialog. Selecting one
        // then turns the other off, and finding or detaching them has to reach a second level of
        // the tree.
        group->AddChild(first);
        group->AddChild(second);
        for (UI_Node::Ptr node : {UI_Node::Ptr(field), UI_Node::Ptr(group), UI_Node::Ptr(popup),
                                  UI_Node::Ptr(button)}) {
            dialog->AddChild(node);
        }
        // The group gets no handler, so a change inside it shows in the log only under the name of
        // the radio button that notified.
        for (const auto& [control, name] :
             std::initializer_list<std::pair<UI_ControlView*, const char*>>{
                 {field.get(), "field"},
                 {first.get(), "first"},
                 {second.get(), "second"},
                 {popup.get(), "popup"},
                 {button.get(), "button"}}) {
            // The lambda takes the control as a plain pointer, because the control holds the
            // handler and an owning pointer would make the control keep itself alive. The name is
            // copied into the lambda, so it does not depend on the list.
            control->NotifyWhenChanged(boost::make_shared<UI_ControlView::ChangeHandler>(
                [this, name = std::string(name), control](Message* message) {
                    // The cast gives null for another kind of message, and the null test stands
                    // before the comparison so that GetControl is not called on it. The name is
                    // logged even when the check fails.
                    auto* changed = dynamic_cast<UI_ControlChangedMessage*>(message);
                    EXPECT_TRUE(changed != nullptr && &changed->GetControl() == control);
                    log.push_back(name);
                }));
        }
        dialog->Open();
    }
};

TEST(UserActions, EachActionNotifiesOnceAndCodeNeverDoes) {
    TestDialog t;
    // Values set by code must leave the log empty. They also prepare what follows: first is on, so
    // its later switch to off is visible, and the popup stands at 1, so picking Alpha is a real
    // change.
    t.field->SetValue(5.0);
    t.first->SetValue(kRadioValueOn);
    t.popup->SetValue(1);
    EXPECT_TRUE(t.log.empty());

    EXPECT_TRUE(host::TypeText(*t.field, "42.5"));
    EXPECT_EQ(t.field->GetValue(), 42.5);
    // 420 lies above the maximum of 100, so the field takes 100. The action still counts as done
    // and still notifies.
    EXPECT_TRUE(host::TypeValue(*t.field, 420.0));
    EXPECT_EQ(t.field->GetValue(), 100.0);
    EXPECT_TRUE(host::SelectRadioButton(*t.second));
    // Selecting second switches first off through the group, yet first adds no entry to the log:
    // only the clicked button notifies.
    EXPECT_EQ(t.first->GetValue(), kRadioValueOff);
    EXPECT_TRUE(host::SelectRadioButton(*t.second));  // again: a click all the same
    EXPECT_TRUE(host::PickPopupItem(*t.popup, u"Alpha"));
    EXPECT_EQ(t.popup->GetValue(), 0);
    EXPECT_TRUE(host::PressButton(*t.button));
    // Six actions give six entries. The field and second stand twice because each was acted on
    // twice, even though the repeated click on second changed no value.
    EXPECT_EQ(t.log,
              (std::vector<std::string>{"field", "field", "second", "second", "popup", "button"}));
}

TEST(UserActions, RefusedActionsChangeAndNotifyNothing) {
    TestDialog t;
    // The start value differs from 0, so a refused text that reset the field would show in the
    // check further down.
    t.field->SetValue(5.0);
    // Empty and blank text, letters, stray characters on either side of a number and a decimal
    // comma are refused. So are nan, -inf and 0x10, which strtod would accept, and 1e999, which is
    // too large for a double.
    for (const char* text : {"", "  ", "abc", "5x", "x5", "1,5", "nan", "-inf", "1e999", "0x10"}) {
        EXPECT_FALSE(host::TypeText(*t.field, text)) << text;
    }
    // A NaN compares false with both bounds, so clamping alone would let it through; the action
    // has to refuse it explicitly.
    EXPECT_FALSE(host::TypeValue(*t.field, std::nan("")));
    EXPECT_FALSE(host::PickPopupItem(*t.popup, u"alpha"));  // texts match exactly
    // Beta is only the beginning of Beta Gamma, and a partial match must not select the item.
    EXPECT_FALSE(host::PickPopupItem(*t.popup, u"Beta"));
    t.button->SetDisabled(true);
    EXPECT_FALSE(host::PressButton(*t.button));
    t.second->SetDisabled(true);
    EXPECT_FALSE(host::SelectRadioButton(*t.second));
    EXPECT_EQ(t.field->GetValue(), 5.0);
    EXPECT_TRUE(t.log.empty());

    // The first call closes the open dialog, and the second finds it closed and reports that
    // nothing happened. The actions after it use the controls that are still enabled, so their
    // refusal comes from the closed dialog and not from a disabled control.
    EXPECT_TRUE(host::CloseWindow(*t.dialog));
    EXPECT_FALSE(host::CloseWindow(*t.dialog));
    EXPECT_FALSE(host::TypeText(*t.field, "7"));
    EXPECT_FALSE(host::SelectRadioButton(*t.first));
    EXPECT_FALSE(host::PickPopupItem(*t.popup, u"Alpha"));
    EXPECT_TRUE(t.log.empty());
}

TEST(UserActions, ControlsOfATornDownDialogDropTheirHandlersAndRefuse) {
    // The dialog lives on the heap so that the test can destroy it midway and go on using controls
    // it once held.
    auto t = std::make_unique<TestDialog>();
    // What a handler holds shows whether the control still holds the handler.
    const auto target = std::make_shared<int>(0);
    // The lambda's copy raises the use count of target above one for as long as the control keeps
    // the handler. The handler also counts its calls in the shared integer.
    t->button->NotifyWhenChanged(
        boost::make_shared<UI_ControlView::ChangeHandler>([held = target](Message*) { ++*held; }));
    // These copies keep the four controls alive after the dialog and the struct are gone.
    const boost::intrusive_ptr<UI_Button> button = t->button;
    const boost::intrusive_ptr<UI_HotTextNumber> field = t->field;
    const boost::intrusive_ptr<UI_RadioButton> second = t->second;
    const boost::intrusive_ptr<UI_Popup> popup = t->popup;
    // The press succeeds before the teardown, so the refusals later on can be put down to the
    // teardown.
    ASSERT_TRUE(host::PressButton(*button));
    EXPECT_EQ(*target, 1);

    // Removing the children must detach the whole tree, not just the direct children: second sits
    // below the group and is checked too. A use count of one means that only the local target is
    // left and the button has dropped its handler.
    t->dialog->RemoveAllChildren();
    EXPECT_EQ(target.use_count(), 1);
    for (const UI_ControlView* control :
         {static_cast<UI_ControlView*>(button.get()), static_cast<UI_ControlView*>(field.get()),
          static_cast<UI_ControlView*>(second.get()), static_cast<UI_ControlView*>(popup.get())}) {
        EXPECT_TRUE(control->IsDetached());
    }
    // The logging handlers captured the struct that is destroyed here. Had a control kept one, a
    // later action that still notified would write to freed memory.
    t.reset();  // the dialog and everything the handlers reached are gone
    EXPECT_FALSE(host::PressButton(*button));
    EXPECT_FALSE(host::TypeText(*field, "7"));
    EXPECT_FALSE(host::TypeValue(*field, 7.0));
    EXPECT_FALSE(host::SelectRadioButton(*second));
    EXPECT_FALSE(host::PickPopupItem(*popup, u"Alpha"));
    // Both refused inputs were 7, which is inside the range, so a value of 0 shows that neither
    // reached the field.
    EXPECT_EQ(field->GetValue(), 0.0);
    EXPECT_EQ(*target, 1);
}

TEST(UserActions, TypedTextMayHaveSpacesAroundIt) {
    TestDialog t;
    EXPECT_TRUE(host::TypeText(*t.field, " 12 "));
    EXPECT_EQ(t.field->GetValue(), 12.0);
    // -3 is a proper number, so the action succeeds, and the value is then raised to the minimum
    // of 0.
    EXPECT_TRUE(host::TypeText(*t.field, "-3"));
    EXPECT_EQ(t.field->GetValue(), 0.0);
    // Exponents are accepted: 1e1 gives 10. The refusal of 1e999 in the earlier test is therefore
    // due to its size and not to its form.
    EXPECT_TRUE(host::TypeText(*t.field, "1e1"));
    EXPECT_EQ(t.field->GetValue(), 10.0);
}

// Runs the dialog through the default draw supplier instead of calling a driver directly, so the
// tests cover how the supplier deals with an installed driver and with none.
void RunModal(UI_Dialog& dialog) {
    UI_NodeManager::Get(false)->GetDefaultDrawSupplier()->RunModal(dialog);
}

TEST(ModalRun, WithoutADriverItEndsAtOnceAsAWindowClose) {
    // The result depends on no driver being installed, so a driver left behind by another test
    // must stop this one here.
    ASSERT_EQ(host::InstalledDialogDriver(), nullptr);
    TestDialog t;
    RunModal(*t.dialog);
    EXPECT_TRUE(t.dialog->IsClosed());
    EXPECT_TRUE(t.log.empty());
}

// The same dialog is run three times: with the driver, with an empty driver on top of it, and with
// the first driver again.
TEST(ModalRun, TheDriverSeesTheOpenDialogAndTheUserClosesWhatItLeaves) {
    TestDialog t;
    int runs = 0;
    {
        const host::ScopedDialogDriver driver([&](UI_Dialog& dialog) {
            ++runs;
            EXPECT_EQ(&dialog, t.dialog.get());
            // This must hold on the last run too, although the runs before it closed the dialog,
            // so a modal run has to open the dialog again before the driver sees it.
            EXPECT_FALSE(dialog.IsClosed());
            EXPECT_EQ(host::FindControl<UI_Popup>(dialog, "popup").get(), t.popup.get());
            // A control called button exists but is not a popup, so the search has to match the
            // type as well as the identifier.
            EXPECT_FALSE(host::FindControl<UI_Popup>(dialog, "button"));
        });
        RunModal(*t.dialog);
        {
            // An empty driver hides the outer one for the length of this block, and the run inside
            // it calls no driver. When the block ends the outer driver is in place again.
            const host::ScopedDialogDriver inner{
                std::shared_ptr<host::DialogDriver>()};  // no user at all
            RunModal(*t.dialog);
        }
        RunModal(*t.dialog);
    }
    // Only the first and the third run reached the driver.
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(t.dialog->IsClosed());
    EXPECT_EQ(host::InstalledDialogDriver(), nullptr);
}

TEST(ModalRun, WhatTheDriverRaisesLeavesTheRun) {
    TestDialog t;
    // The exception has to pass through the modal run to its caller, neither swallowed nor turned
    // into an ordinary close.
    const host::ScopedDialogDriver driver([](UI_Dialog&) { throw std::runtime_error("away"); });
    EXPECT_THROW(RunModal(*t.dialog), std::runtime_error);
}

// The column named written is what ToString gives back: the step with single spaces between its
// parts and none at the ends. Parsing does not judge the argument, so abc is accepted for a field
// here and fails only when the step is played.
TEST(DialogStep, ReadsEachAction) {
    const struct {
        const char* text;
        host::DialogStep::Action action;
        const char* identifier;
        const char* argument;
        const char* written;
    } cases[] = {
        {"type field 12.5", host::DialogStep::Action::kType, "field", "12.5", "type field 12.5"},
        {"  type   field   abc ", host::DialogStep::Action::kType, "field", "abc",
         "type field abc"},
        {"select first", host::DialogStep::Action::kSelect, "first", "", "select first"},
        {"pick popup Beta Gamma", host::DialogStep::Action::kPick, "popup", "Beta Gamma",
         "pick popup Beta Gamma"},
        {"press button", host::DialogStep::Action::kPress, "button", "", "press button"},
        {"close", host::DialogStep::Action::kClose, "", "", "close"},
    };
    for (const auto& c : cases) {
        const auto step = host::DialogStep::Parse(c.text);
        EXPECT_EQ(step.action, c.action) << c.text;
        EXPECT_EQ(step.identifier, c.identifier) << c.text;
        EXPECT_EQ(step.text, c.argument) << c.text;
        EXPECT_EQ(step.ToString(), c.written);
    }
}

// A step that takes no argument rejects a further word, so select first second fails at second,
// whereas pick takes the rest of the line as its text.
TEST(DialogStep, MalformedStepsRaiseNamingTheStep) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "unknown action"},
        {"push button", "unknown action"},
        {"press", "names no control"},
        {"select", "names no control"},
        {"close now", "unexpected \"now\""},
        {"select first second", "unexpected \"second\""},
    };
    for (const auto& c : cases) {
        try {
            host::DialogStep::Parse(c.text);
            // Reached only when Parse returned normally, which is a failure for these steps.
            ADD_FAILURE() << c.text;
        } catch (const host::DialogScriptError& error) {
            const std::string what = error.what();
            // The message must quote the step as it was given; for the empty step that means a
            // pair of quotes with nothing between them.
            EXPECT_NE(what.find(std::string("\"") + c.text + "\""), std::string::npos) << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
        }
    }
}

TEST(ScriptedDriver, PlaysItsStepsInOrder) {
    TestDialog t;
    host::ScriptedDialogDriver driver(std::vector<std::string>{
        "type field 30", "select second", "pick popup Beta Gamma", "press button", "close"});
    // The driver is run directly on the open dialog, without a modal run around it, so it is the
    // last step that closes the dialog.
    driver.Run(*t.dialog);
    EXPECT_EQ(t.field->GetValue(), 30.0);
    EXPECT_EQ(t.second->GetValue(), kRadioValueOn);
    EXPECT_EQ(t.popup->GetValue(), 1);
    EXPECT_TRUE(t.dialog->IsClosed());
    // Five steps leave four entries, because closing the window is not a change of a control.
    EXPECT_EQ(t.log, (std::vector<std::string>{"field", "second", "popup", "button"}));
}

// The first five steps name a control that is absent or of another type. The last two find their
// control, but the action is refused, and the driver must turn that refusal into an error.
TEST(ScriptedDriver, AStepThatCannotBeCarriedOutRaises) {
    const struct {
        const char* step;
        const char* reason;
    } cases[] = {
        {"press nothing", "the dialog has no button \"nothing\""},
        {"press field", "the dialog has no button \"field\""},
        {"type popup 3", "the dialog has no numeric field \"popup\""},
        {"select button", "the dialog has no radio button \"button\""},
        {"pick field Alpha", "the dialog has no popup \"field\""},
        {"type field abc", "did not react"},
        {"pick popup Delta", "did not react"},
    };
    for (const auto& c : cases) {
        TestDialog t;
        // The second step would succeed and log button, so an empty log shows that the driver
        // stopped at the first failure.
        host::ScriptedDialogDriver driver(std::vector<std::string>{c.step, "press button"});
        try {
            driver.Run(*t.dialog);
            ADD_FAILURE() << c.step;
        } catch (const host::DialogScriptError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
        EXPECT_TRUE(t.log.empty()) << c.step;  // the later steps did not run
    }
}

}  // namespace
