#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "FuzzInput.h"
#include "ToneSettings.h"
#include "kelui/UI_Dialog.h"

namespace fuzz {

// A user at the tone settings dialog who does what the fuzz input says: types
// values into the two fields, clicks the radio buttons, picks popup entries,
// presses OK or Cancel or closes the window, in any order; actions on a control
// that is disabled, or after the dialog has closed, are refused and change
// nothing. The user notes what the dialog showed when OK was pressed, which is
// what the settings must hold afterwards. [the dialog's thread]
class DialogUser {
  public:
    // Reads the actions from the input.
    explicit DialogUser(FuzzInput& in);

    // One modal run; the dialog driver's job.
    void Run(kelui::ui::UI_Dialog& dialog);
    int32_t Runs() const { return mRuns; }

    // What the storage must hold after the run, given what it held before: the
    // edits shown at OK, or the record unchanged for every other way out.
    ToneSettings Expected(const ToneSettings& before) const;

  private:
    enum class Kind : uint8_t {
        kTypeFrequency,
        kTypeAmplitude,
        kSelectSteady,
        kSelectIdentify,
        kPickEntry,
        kPressOk,
        kPressCancel,
        kCloseWindow,
    };
    struct Action {
        Kind kind;
        double value;
        uint8_t entry;
    };
    // What the dialog showed when OK was pressed, for the values it had to take.
    struct AtOk {
        std::optional<float> frequency;
        std::optional<float> amplitude;
        std::optional<int32_t> mode;
        std::optional<int32_t> identifierFormat;
    };

    bool Perform(kelui::ui::UI_Dialog& dialog, const Action& action);
    AtOk Shown(kelui::ui::UI_Dialog& dialog) const;

    std::vector<Action> mActions;
    int32_t mRuns = 0;
    // Which values the user changed, and so which the dialog's handlers set.
    bool mTypedFrequency = false;
    bool mTypedAmplitude = false;
    bool mClickedMode = false;
    std::optional<AtOk> mAtOk;
};

}  // namespace fuzz
