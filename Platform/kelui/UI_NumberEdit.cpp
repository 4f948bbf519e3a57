/*
 * Keeps a number within its limits and formats it for display; each write to the value passes
 * through Clamped.
 */
#include "kelui/UI_NumberEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kelcore/AsciiToUTF16.h"

namespace kelui::ui {

UI_NumberEdit::UI_NumberEdit() = default;
UI_NumberEdit::~UI_NumberEdit() = default;

double UI_NumberEdit::Clamped(double value) const noexcept {
    // The minimum is applied last and wins when limits cross: with limits 10 and 5, a 7 becomes 5,
    // then 10.
    return std::max(std::min(value, mMaxValue), mMinValue);
}

void UI_NumberEdit::SetValue(double value) noexcept {
    if (!std::isnan(value)) mValue = Clamped(value);
}

void UI_NumberEdit::SetLimits(double minValue, double maxValue) noexcept {
    if (!std::isnan(minValue)) mMinValue = minValue;
    if (!std::isnan(maxValue)) mMaxValue = maxValue;
    mValue = Clamped(mValue);
}

void UI_NumberEdit::SetDecimalPlaces(int32_t places) noexcept {
    mDecimalPlaces = std::clamp(places, 0, 15);
}

kelcore::UTF16String UI_NumberEdit::GetDisplayText() const {
    // Room for the largest double: 309 digits, sign, point and 15 places.
    char text[400];
    const int length = std::snprintf(text, sizeof text, "%.*f", mDecimalPlaces, mValue);
    return kelcore::utility::AsciiToUTF16(text, static_cast<std::size_t>(std::max(length, 0)));
}

}  // namespace kelui::ui
