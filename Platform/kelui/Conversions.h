#pragma once

#include <boost/intrusive_ptr.hpp>

#include "PlatformExport.h"
#include "kelui/Message.h"
#include "kelui/UI_Node.h"

namespace kelui::ui {

// The key of the host's error for a UI object of the wrong class.
inline constexpr const char* kInvalidTypeConversionKey =
    "$$$/kelcore/utility/Error/InvalidTypeConversion=Invalid type conversion.";

// Raises the host's error for a UI object of the wrong class: level 1, group
// 105, code 21.
[[noreturn]] PLATFORM_API void ThrowInvalidTypeConversion();

// The node as a To: null for a null node; a node of another class raises.
template <class To>
boost::intrusive_ptr<To> ConvertNode(const boost::intrusive_ptr<UI_Node>& node) {
    if (!node) return nullptr;
    auto* converted = dynamic_cast<To*>(node.get());
    if (converted == nullptr) ThrowInvalidTypeConversion();
    return boost::intrusive_ptr<To>(converted);
}

// The message as a To; a null message or one of another class raises.
template <class To>
To& ConvertMessage(Message* message) {
    auto* converted = dynamic_cast<To*>(message);
    if (converted == nullptr) ThrowInvalidTypeConversion();
    return *converted;
}

}  // namespace kelui::ui
