#pragma once

#include <cstdint>

#include "PlatformExport.h"
#include "kelcore/UTF16String.h"
#include "kelui/UI_ControlView.h"

namespace kelui::ui {

// A numeric field: a value held within [minimum, maximum] and shown with a
// fixed number of decimal places between a label and a unit. [the UI thread]
class PLATFORM_API UI_NumberEdit : public UI_ControlView {
  public:
    UI_NumberEdit();
    ~UI_NumberEdit() override;

    double GetValue() const noexcept { return mValue; }
    // Stores value clamped to the range; a NaN leaves the value as it was.
    void SetValue(double value) noexcept;

    double GetMinValue() const noexcept { return mMinValue; }
    double GetMaxValue() const noexcept { return mMaxValue; }

    int32_t GetDecimalPlaces() const noexcept { return mDecimalPlaces; }
    // Negative counts are taken as 0; more than 15 places as 15.
    void SetDecimalPlaces(int32_t places) noexcept;
    double GetIncrement() const noexcept { return mIncrement; }
    void SetIncrement(double increment) noexcept { mIncrement = increment; }

    const kelcore::UTF16String& GetLabel() const noexcept { return mLabel; }
    void SetLabel(kelcore::UTF16String label) { mLabel = std::move(label); }
    const kelcore::UTF16String& GetPostLabel() const noexcept { return mPostLabel; }
    void SetPostLabel(kelcore::UTF16String label) { mPostLabel = std::move(label); }

    // The value as the field shows it: rounded to the decimal places, "-12.0".
    kelcore::UTF16String GetDisplayText() const;

  protected:
    // New limits; the value is clamped into them. A NaN limit is ignored.
    void SetLimits(double minValue, double maxValue) noexcept;

  private:
    double Clamped(double value) const noexcept;

    double mValue = 0.0;
    double mMinValue = -1.0e300;
    double mMaxValue = 1.0e300;
    int32_t mDecimalPlaces = 0;
    double mIncrement = 1.0;
    kelcore::UTF16String mLabel;
    kelcore::UTF16String mPostLabel;
};

}  // namespace kelui::ui
