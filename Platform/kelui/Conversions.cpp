/*
 * Raises the conversion error through ThrowError, which does not return and so upholds the
 * [[noreturn]] promise.
 */
#include "kelui/Conversions.h"

#include "kelcore/ThrowError.h"

namespace kelui::ui {

void ThrowInvalidTypeConversion() {
    using kelcore::config::ReplacementValue;
    // Four empty values: the text needs no replacements.
    kelcore::config::ThrowError(1, kInvalidTypeConversionKey, 105, 21, true, ReplacementValue(),
                                ReplacementValue(), ReplacementValue(), ReplacementValue());
}

}  // namespace kelui::ui
