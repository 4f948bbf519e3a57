#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PlatformExport.h"
#include "kelcore/UTF16String.h"
#include "kelui/UI_Node.h"
#include "kelui/UI_Popup.h"

// Host side of kelui: what a front-end that presents a dialog on a screen reads
// of its view tree. It walks the tree once to build its widgets and acts on the
// nodes through the user actions of kelui/DialogDriver.h. The dialog's own code
// changes values, limits and states only before the modal run and inside the
// handlers that a user action calls, so a front-end that reads each control
// again after every action always shows what the controls hold. Plug-ins never
// call these.
namespace kelui::host {

enum class ControlKind {
    kDialog,            // the window; label is its title
    kColumn,            // its children one below the other
    kRow,               // its children side by side
    kGroupBox,          // its children one below the other in a frame; label is the title
    kRadioButtonGroup,  // its children one below the other; its radio buttons exclude each other
    kButtonRow,         // the dialog's buttons side by side, at the end of the dialog
    kRadioButton,       // label is its text
    kNumberField,       // label before the value, unit after it
    kPopup,             // label before the entries
    kButton,            // label is its text
};

// What a button does for the keyboard: the accepting one is pressed by Enter,
// the rejecting one by Escape.
enum class ButtonRole { kPlain, kAccept, kReject };

// The layout hint a button carries to name its role: "accept" or "reject".
inline constexpr const char* kButtonRoleHint = "buttonRole";

// The layout hints of the script that a front-end can use; empty when not given.
struct LayoutHints {
    std::optional<double> spacing;            // between children, both ways
    std::optional<double> horizontalSpacing;  // between children side by side
    std::optional<double> verticalSpacing;    // between children one below the other
    std::optional<double> minWidth;
    std::optional<double> minHeight;
    std::string horizontal;  // align_fill, align_left ... or empty
    std::string vertical;
};

// One node as a front-end shows it, and what it holds now.
struct ControlDescription {
    ui::UI_Node::Ptr node;  // to act on, and to read again
    ControlKind kind = ControlKind::kColumn;
    std::string identifier;
    kelcore::UTF16String label;
    kelcore::UTF16String unit;
    ButtonRole role = ButtonRole::kPlain;
    LayoutHints layout;

    // State. A control that the user cannot act on now (disabled, or taken out
    // of its dialog) is not enabled; nodes that are not controls always are.
    bool enabled = true;
    bool checked = false;            // radio buttons
    double value = 0.0;              // number fields
    kelcore::UTF16String valueText;  // number fields, as the field shows the value
    double minimum = 0.0;            // number fields: the range the field clamps into
    double maximum = 0.0;
    double increment = 0.0;
    int32_t decimalPlaces = 0;
    std::vector<ui::UI_Popup::Item> entries;  // popups, in their order
    int64_t selectedItem = 0;                 // popups: the value of the selected entry

    // Only from DescribeControlTree: the children, in the order of the script.
    std::vector<ControlDescription> children;
};

// The node as it is now, without its children. Any container of a kind not
// listed in ControlKind reads as a column. [the UI thread]
PLATFORM_API ControlDescription DescribeControl(ui::UI_Node& node);
// The node and all its descendants. [the UI thread]
PLATFORM_API ControlDescription DescribeControlTree(ui::UI_Node& root);

}  // namespace kelui::host
