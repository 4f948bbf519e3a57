// What a front-end reads of a view tree: kinds, texts, ranges, entries, states
// and layout hints, in the order of the tree.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kelcore/UTF16ToUTF8.h"
#include "kelui/ControlTree.h"
#include "kelui/DialogDriver.h"
#include "kelui/UI_Button.h"
#include "kelui/UI_Container.h"
#include "kelui/UI_Dialog.h"
#include "kelui/UI_HotTextNumber.h"
#include "kelui/UI_Popup.h"
#include "kelui/UI_RadioButton.h"

namespace {

using namespace kelui::ui;
using kelui::host::ButtonRole;
using kelui::host::ControlDescription;
using kelui::host::ControlKind;
using kelui::host::DescribeControl;
using kelui::host::DescribeControlTree;

// Builds a sample dialog and checks the descriptions that a front-end would read from it. Each
// test makes its own Tree, whose constructor sets up the controls, links them and opens the
// dialog. DescribeControlTree then yields nested descriptions, which Flatten turns into a list for
// comparison, while DescribeControl reads one control. The remaining checks apply user actions and
// read the changed state back from the controls.
template <class T, class... Args>
boost::intrusive_ptr<T> Make(Args&&... args) {
    return boost::intrusive_ptr<T>(new T(std::forward<Args>(args)...));
}

// dialog[ groupbox "Box" [ radio group [ radio "On" , radio "Off" ] , field ] ,
//         unknown container [ popup ] , button row [ ok , cancel , plain ] ]
struct Tree {
    boost::intrusive_ptr<UI_Dialog> dialog = Make<UI_Dialog>();
    boost::intrusive_ptr<UI_Container> box = Make<UI_Container>("kel_groupbox");
    boost::intrusive_ptr<UI_RadioButtonGroup> group = Make<UI_RadioButtonGroup>();
    boost::intrusive_ptr<UI_RadioButton> on = Make<UI_RadioButton>();
    boost::intrusive_ptr<UI_RadioButton> off = Make<UI_RadioButton>();
    boost::intrusive_ptr<UI_HotTextNumber> field = Make<UI_HotTextNumber>();
    boost::intrusive_ptr<UI_Container> other = Make<UI_Container>("kel_tabs");
    boost::intrusive_ptr<UI_Popup> popup = Make<UI_Popup>();
    boost::intrusive_ptr<UI_Container> buttons = Make<UI_Container>("kel_ok_cancel_row");
    boost::intrusive_ptr<UI_Button> ok = Make<UI_Button>(), cancel = Make<UI_Button>(),
                                    plain = Make<UI_Button>();

    Tree() {
        dialog->SetTitle(u"Title");
        dialog->SetLayoutProperty("spacing", "15");
        box->SetTitle(u"Box");
        box->SetLayoutProperty("horizontal", "align_fill");
        on->SetText(u"On");
        on->SetIdentifier("on");
        on->SetValue(kRadioValueOn);
        off->SetText(u"Off");
        field->SetIdentifier("field");
        field->SetLabel(u"Level:");
        field->SetPostLabel(u"dB");
        // The limits come before the value, and -12.04 lies within them, so it is stored
        // unchanged.
        field->SetMinValue(-300.0);
        field->SetMaxValue(0.0);
        field->SetDecimalPlaces(1);
        field->SetIncrement(0.1);
        field->SetValue(-12.04);
        field->SetLayoutProperty("minWidth", "80");
        field->SetLayoutProperty("minHeight", "twenty");  // not a number: no hint
        popup->SetLabel(u"Format:");
        popup->AddItem(u"First");
        popup->AddItem(u"Second");
        // Values count from 0, so this selects "Second".
        popup->SetValue(1);
        // Tests that act on the popup as a user must enable it again first.
        popup->SetDisabled(true);
        ok->SetText(u"OK");
        ok->SetLayoutProperty(kelui::host::kButtonRoleHint, "accept");
        cancel->SetText(u"Cancel");
        cancel->SetLayoutProperty(kelui::host::kButtonRoleHint, "reject");
        plain->SetText(u"Help");
        group->AddChild(on);
        group->AddChild(off);
        box->AddChild(group);
        box->AddChild(field);
        other->AddChild(popup);
        // The order here fixes the order of the descriptions, and the role checks index into it.
        for (const auto& button : {ok, cancel, plain}) buttons->AddChild(button);
        dialog->AddChild(box);
        dialog->AddChild(other);
        dialog->AddChild(buttons);
        dialog->Open();
    }
};

using Flat = std::vector<std::pair<ControlKind, std::string>>;

// Kind and label of the node and its descendants, depth first.
void Flatten(const ControlDescription& node, Flat& out) {
    // Adding the node before its children gives parent-first order, which the expected list
    // depends on.
    out.emplace_back(node.kind, kelcore::utility::UTF16ToUTF8(node.label));
    for (const auto& child : node.children) Flatten(child, out);
}

TEST(ControlTree, FollowsTheTreeInOrderWithKindsAndLabels) {
    Tree t;
    const ControlDescription tree = DescribeControlTree(*t.dialog);
    Flat flat;
    Flatten(tree, flat);
    const Flat expected = {
        // clang-format off
        {ControlKind::kDialog,           "Title"},
        {ControlKind::kGroupBox,         "Box"},
        {ControlKind::kRadioButtonGroup, ""},
        {ControlKind::kRadioButton,      "On"},
        {ControlKind::kRadioButton,      "Off"},
        {ControlKind::kNumberField,      "Level:"},
        {ControlKind::kColumn,           ""},  // a container of another kind
        {ControlKind::kPopup,            "Format:"},
        {ControlKind::kButtonRow,        ""},
        {ControlKind::kButton,           "OK"},
        {ControlKind::kButton,           "Cancel"},
        {ControlKind::kButton,           "Help"},
        // clang-format on
    };
    // The flat list proves order, kinds and labels but not nesting; the indexed checks below cover
    // some of that.
    EXPECT_EQ(flat, expected);
    EXPECT_EQ(tree.node.get(), t.dialog.get());
    // Child 0 of the dialog is the group box, and its child 1 is the field, after the radio group.
    // The description keeps a pointer to the node it was read from.
    EXPECT_EQ(tree.children[0].children[1].node.get(), t.field.get());
    // Layout properties are set as text; spacing is read as a number, while the alignment stays
    // text.
    EXPECT_EQ(tree.layout.spacing, 15.0);
    EXPECT_EQ(tree.children[0].layout.horizontal, "align_fill");
    const auto& buttons = tree.children[2].children;
    EXPECT_EQ(buttons[0].role, ButtonRole::kAccept);
    EXPECT_EQ(buttons[1].role, ButtonRole::kReject);
    // This button was given no role hint, so it counts as plain.
    EXPECT_EQ(buttons[2].role, ButtonRole::kPlain);
}

TEST(ControlTree, ReadsRangesEntriesAndStates) {
    Tree t;
    const ControlDescription field = DescribeControl(*t.field);
    EXPECT_EQ(field.identifier, "field");
    EXPECT_TRUE(field.children.empty());
    EXPECT_EQ(field.unit, u"dB");
    // The value keeps its full precision, while valueText is rounded to the one decimal place set
    // for the field.
    EXPECT_EQ(field.value, -12.04);
    EXPECT_EQ(field.valueText, u"-12.0");
    EXPECT_EQ(field.minimum, -300.0);
    EXPECT_EQ(field.maximum, 0.0);
    EXPECT_EQ(field.increment, 0.1);
    EXPECT_EQ(field.decimalPlaces, 1);
    EXPECT_EQ(field.layout.minWidth, 80.0);
    // A hint that is not a number reads as absent, just like spacing, which was never set on this
    // field.
    EXPECT_FALSE(field.layout.minHeight);
    EXPECT_FALSE(field.layout.spacing);
    EXPECT_TRUE(field.enabled);

    const ControlDescription popup = DescribeControl(*t.popup);
    // Entry 1 is indexed next, so a wrong count must stop the test here.
    ASSERT_EQ(popup.entries.size(), 2u);
    EXPECT_EQ(popup.entries[1].text, u"Second");
    EXPECT_EQ(popup.selectedItem, 1);
    EXPECT_FALSE(popup.enabled);

    EXPECT_TRUE(DescribeControl(*t.on).checked);
    EXPECT_FALSE(DescribeControl(*t.off).checked);
    // What a user action changes reads back at once.
    ASSERT_TRUE(kelui::host::SelectRadioButton(*t.off));
    // Selecting one radio button as a user also clears the other in its group.
    EXPECT_FALSE(DescribeControl(*t.on).checked);
    EXPECT_TRUE(DescribeControl(*t.off).checked);
    // 5 is above the maximum of 0, so the field takes 0 and shows "0.0"; the action still reports
    // success.
    ASSERT_TRUE(kelui::host::TypeText(*t.field, "5"));
    EXPECT_EQ(DescribeControl(*t.field).valueText, u"0.0");

    // This takes apart the whole tree, leaving the button without a dialog above it. It then reads
    // as disabled although nobody disabled it, whereas the group box still reads as enabled.
    t.dialog->RemoveAllChildren();
    EXPECT_FALSE(DescribeControl(*t.ok).enabled);
    EXPECT_TRUE(DescribeControl(*t.box).enabled);
}

TEST(UserActions, APopupEntryCanBePickedByItsValue) {
    Tree t;
    // Tree leaves the popup disabled, and this test needs one that a user could operate.
    t.popup->SetDisabled(false);
    EXPECT_TRUE(kelui::host::PickPopupItem(*t.popup, int64_t{0}));
    EXPECT_EQ(t.popup->GetValue(), 0);
    // The entries have values 0 and 1. Picking 2 is refused and leaves the selection alone,
    // whereas SetValue on the popup stores a number with no entry.
    EXPECT_FALSE(kelui::host::PickPopupItem(*t.popup, int64_t{2}));
    EXPECT_EQ(t.popup->GetValue(), 0);
}

}  // namespace
