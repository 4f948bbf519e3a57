#pragma once

#include <boost/intrusive_ptr.hpp>

#include "PlatformExport.h"
#include "kelui/UI_Dialog.h"
#include "kelvesk/VeskScript.h"

namespace kelvesk::script {

// Builds the controls that the layout names. The layout holds at most one
// widget, its view, a kel_dialog; the result is null when it holds none.
// Every text attribute is resolved through kelcore's Localizer. An unknown
// widget or attribute, a value of the wrong kind, or a widget out of place
// raises ScriptError naming its place. [the UI thread]
//
// Widgets and their own attributes (all widgets also take identifier,
// spacing, horizontalSpacing, verticalSpacing, minWidth, minHeight, horizontal
// and vertical; the last two take align_fill, align_left, align_right,
// align_center, align_top or align_bottom):
//   kel_dialog              name (title), canResize, resizeChildren
//   column, row             -
//   kel_groupbox            name (title), headerType
//   kel_radio_button_group  showBorder
//   kel_radio_button        name, state ('checked' or 'unchecked')
//   kel_hot_text_number     label, postLabel, value, minValue, maxValue,
//                           decimalPlaces (0 to 15), increment, overwritePostLabel
//   kel_popup               label
//   kel_ok_cancel_row       - (a row with the buttons "okButton" and "cancelButton",
//                           whose roles for the keyboard are accept and reject)
// Flags take 'true' or 'false'. Only the first five hold other widgets.
PLATFORM_API boost::intrusive_ptr<kelui::ui::UI_Dialog> BuildView(const Layout& layout);

}  // namespace kelvesk::script
