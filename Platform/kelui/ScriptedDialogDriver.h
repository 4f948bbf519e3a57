#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "PlatformExport.h"
#include "kelui/DialogDriver.h"

// Host side of kelui: a dialog driver that plays a list of user actions, for
// tests and for hosts that take the user's choices from their options.
namespace kelui::host {

// One user action, as text:
//   "type <identifier> <text>"      types the text (the rest of the line) into
//                                   a numeric field, which takes only a number
//   "select <identifier>"           clicks a radio button
//   "pick <identifier> <entry>"     picks the popup entry with that text (the
//                                   rest of the line, spaces included)
//   "press <identifier>"            presses a button
//   "close"                         closes the window
struct PLATFORM_API DialogStep {
    enum class Action { kType, kSelect, kPick, kPress, kClose };

    Action action = Action::kClose;
    std::string identifier;
    std::string text;

    // The step as the text above; a malformed one raises DialogScriptError.
    static DialogStep Parse(std::string_view text);
    std::string ToString() const;
};

// A step that cannot be read or carried out: its text and why.
class PLATFORM_API DialogScriptError : public std::runtime_error {
  public:
    explicit DialogScriptError(const std::string& what);
    ~DialogScriptError() override;
};

// Carries out the steps in order on each modal run. A step whose control is
// missing or of another kind, or that the control refuses (disabled, closed
// dialog, text that is not a number, no such entry), raises DialogScriptError, which leaves the
// modal run.
class PLATFORM_API ScriptedDialogDriver final : public DialogDriver {
  public:
    explicit ScriptedDialogDriver(std::vector<DialogStep> steps);
    // Parses each text with DialogStep::Parse.
    explicit ScriptedDialogDriver(const std::vector<std::string>& steps);
    ~ScriptedDialogDriver() override;

    void Run(ui::UI_Dialog& dialog) override;

  private:
    std::vector<DialogStep> mSteps;
};

}  // namespace kelui::host
