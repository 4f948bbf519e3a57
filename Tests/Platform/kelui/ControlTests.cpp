// The controls of the UI library: values, limits, radio groups, popups and
// the checked conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "kelcore/ThrowError.h"
#include "kelui/Conversions.h"
#include "kelui/UI_Button.h"
#include "kelui/UI_Container.h"
#include "kelui/UI_HotTextNumber.h"
#include "kelui/UI_NodeManager.h"
#include "kelui/UI_Popup.h"
#include "kelui/UI_RadioButton.h"

namespace {

using namespace kelui::ui;

// Drives the controls directly through their setters and reads the results back. Make puts new
// controls into intrusive pointers, as nodes share ownership with the parents they are added to.
// The later tests cover checked conversions, where ExpectTypeError verifies the error raised, and
// the node tree with its lookups and removal.
template <class T>
boost::intrusive_ptr<T> Make() {
    return boost::intrusive_ptr<T>(new T);
}

TEST(NumberEdit, ValuesStayWithinTheLimits) {
    auto field = Make<UI_HotTextNumber>();
    field->SetMinValue(1.0);
    field->SetMaxValue(24000.0);
    const struct {
        double typed, stored;
    } cases[] = {
        // clang-format off
        {  500.0,   500.0},
        {    0.0,     1.0},
        { -1e300,     1.0},
        {24000.0, 24000.0},
        {24000.5, 24000.0},
        {  1e308, 24000.0},
        // clang-format on
    };
    for (const auto& c : cases) {
        field->SetValue(c.typed);
        EXPECT_EQ(field->GetValue(), c.stored) << c.typed;
    }
    // NaN is ignored rather than clamped, so the last value from the table, 24000, remains.
    field->SetValue(std::nan(""));
    EXPECT_EQ(field->GetValue(), 24000.0);
    field->SetMaxValue(22050.0);  // a lower limit pulls the value in
    EXPECT_EQ(field->GetValue(), 22050.0);
    // A NaN limit is ignored too, and the earlier maximum stays in force.
    field->SetMaxValue(std::nan(""));
    EXPECT_EQ(field->GetMaxValue(), 22050.0);
}

TEST(NumberEdit, ShowsTheValueWithItsDecimalPlaces) {
    auto field = Make<UI_HotTextNumber>();
    // The double nearest to 0.05 is slightly above it and rounds up to 0.1, while 2.5 is an exact
    // tie and goes to the even 2. A small negative value keeps its sign as -0.0. Places are
    // limited as well: -2 acts as 0, and 99 gives fifteen digits.
    const struct {
        double value;
        int32_t places;
        const char16_t* shown;
    } cases[] = {
        {-12.041199826559248, 1, u"-12.0"},
        {1000.0, 1, u"1000.0"},
        {-300.0, 1, u"-300.0"},
        {0.05, 1, u"0.1"},
        {2.5, 0, u"2"},
        {1.0 / 3, 3, u"0.333"},
        {-0.04, 1, u"-0.0"},
        {7.0, -2, u"7"},
        {1.5, 99, u"1.500000000000000"},
    };
    for (const auto& c : cases) {
        field->SetDecimalPlaces(c.places);
        field->SetValue(c.value);
        EXPECT_EQ(field->GetDisplayText(), c.shown) << c.value;
    }
}

TEST(RadioButton, AGroupKeepsItsButtonsExclusive) {
    const boost::intrusive_ptr<UI_RadioButtonGroup> group(new UI_RadioButtonGroup);
    auto first = Make<UI_RadioButton>(), second = Make<UI_RadioButton>();
    auto outside = Make<UI_RadioButton>();
    const UI_Node::Ptr box(new UI_Container("kel_groupbox"));
    group->AddChild(first);
    box->AddChild(second);  // nested below another container: still in the group
    group->AddChild(box);
    // Set before the buttons in the group change, so that the later check shows their exclusion
    // does not reach a button outside it.
    outside->SetValue(kRadioValueOn);

    first->SetValue(kRadioValueOn);
    EXPECT_EQ(first->GetValue(), kRadioValueOn);
    second->SetValue(kRadioValueOn);
    EXPECT_EQ(first->GetValue(), kRadioValueOff);
    EXPECT_EQ(second->GetValue(), kRadioValueOn);
    second->SetValue(kRadioValueOff);
    EXPECT_EQ(first->GetValue(), kRadioValueOff);  // deselecting selects nothing else
    EXPECT_EQ(outside->GetValue(), kRadioValueOn);
    // 7 is no named value. The button is already off here, so this shows that an unknown value
    // does not select it.
    first->SetValue(static_cast<RadioValue>(7));
    EXPECT_EQ(first->GetValue(), kRadioValueOff);
}

TEST(Popup, ItemsAreNumberedInTheOrderAdded) {
    auto popup = Make<UI_Popup>();
    EXPECT_EQ(popup->GetSelectedItem(), nullptr);
    EXPECT_EQ(popup->AddItem(u"first"), 0);
    EXPECT_EQ(popup->AddItem(u"second"), 1);
    // A repeated text is not merged; it gets a number of its own.
    EXPECT_EQ(popup->AddItem(u"first"), 2);
    EXPECT_EQ(popup->GetValue(), 0);
    // The next line dereferences the pointer, so a null must end the test here.
    ASSERT_NE(popup->GetSelectedItem(), nullptr);
    EXPECT_EQ(popup->GetSelectedItem()->text, u"first");
    popup->SetValue(1);
    EXPECT_EQ(popup->GetSelectedItem()->text, u"second");
    // SetValue does no range check: 9 is stored although the items end at 2, and the selected item
    // is then null. Callers must check for that.
    popup->SetValue(9);
    EXPECT_EQ(popup->GetValue(), 9);
    EXPECT_EQ(popup->GetSelectedItem(), nullptr);
    popup->RemoveAllItems();
    EXPECT_TRUE(popup->GetItems().empty());
}

// Runs the conversion and checks the fields of the HostError it must throw. An exception of
// another type is not caught here and fails the test through the framework.
void ExpectTypeError(const std::function<void()>& conversion) {
    try {
        conversion();
        ADD_FAILURE() << "no error";
    } catch (const kelcore::config::HostError& error) {
        EXPECT_EQ(error.Level(), 1);
        EXPECT_EQ(error.Group(), 105);
        EXPECT_EQ(error.Code(), 21);
        EXPECT_TRUE(error.Report());
        EXPECT_STREQ(error.what(), "Invalid type conversion.");
        for (const auto& value : error.Replacements()) EXPECT_TRUE(value.IsEmpty());
    }
}

TEST(Conversions, NodesOfTheWrongClassRaise) {
    const UI_Node::Ptr button(new UI_Button);
    EXPECT_EQ(ConvertNode<UI_Button>(button).get(), button.get());
    EXPECT_EQ(ConvertNode<UI_ControlView>(button).get(), button.get());
    // A null node converts to a null pointer without an error, unlike a null message below.
    EXPECT_FALSE(ConvertNode<UI_Popup>(nullptr));
    ExpectTypeError([&] { ConvertNode<UI_Popup>(button); });
    // Conversion follows the object's actual class: a plain UI_NumberEdit is not accepted as the
    // more specific UI_HotTextNumber.
    ExpectTypeError([&] { ConvertNode<UI_HotTextNumber>(UI_Node::Ptr(new UI_NumberEdit)); });
}

TEST(Conversions, MessagesOfTheWrongClassRaise) {
    UI_Button button;
    UI_ControlChangedMessage changed(button);
    EXPECT_EQ(&ConvertMessage<UI_ControlChangedMessage>(&changed).GetControl(), &button);
    Message plain;
    ExpectTypeError([&] { ConvertMessage<UI_ControlChangedMessage>(&plain); });
    // The result is used as an object, not a pointer, so there is no null to hand back and a null
    // message raises.
    ExpectTypeError([] { ConvertMessage<UI_ControlChangedMessage>(nullptr); });
}

TEST(Nodes, ParentsOwnChildrenAndFindThemByIdentifier) {
    const UI_Node::Ptr root(new UI_Container("column"));
    const UI_Node::Ptr row(new UI_Container("row"));
    auto deep = Make<UI_Button>(), shallow = Make<UI_Button>();
    deep->SetIdentifier("same");
    shallow->SetIdentifier("same");
    row->AddChild(deep);
    // Adding row before shallow matters: the deep search enters row and meets deep first, while
    // the flat search looks at root's own children and finds shallow.
    root->AddChild(row);
    root->AddChild(shallow);
    EXPECT_EQ(root->FindNode("same", true).get(), deep.get());  // depth first
    EXPECT_EQ(root->FindNode("same", false).get(), shallow.get());
    EXPECT_EQ(deep->GetParent(), row.get());
    EXPECT_EQ(FindAncestor<UI_Container>(*deep), row.get());
    // Removal reaches the whole subtree: row loses its child although the call was made on root.
    // The local pointers keep the nodes alive for the checks that follow.
    root->RemoveAllChildren();
    EXPECT_EQ(deep->GetParent(), nullptr);
    EXPECT_TRUE(row->GetChildren().empty());
}

TEST(NodeManager, OneManagerWithADefaultSupplier) {
    // The flag does not change which manager is returned.
    EXPECT_EQ(UI_NodeManager::Get(false), UI_NodeManager::Get(true));
    EXPECT_NE(UI_NodeManager::Get(false)->GetDefaultDrawSupplier(), nullptr);
}

}  // namespace
