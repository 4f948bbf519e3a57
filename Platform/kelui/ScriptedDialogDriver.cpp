/*
 * Turns lines of text into user actions and plays them against an open dialog. Steps given as
 * strings are parsed while the driver is constructed, so a malformed one raises before a dialog
 * runs; controls are looked up only when their step is played. One name table serves both reading
 * and printing of steps. The first step that fails ends the playback with an exception, and the
 * effects of earlier steps stay.
 */
#include "kelui/ScriptedDialogDriver.h"

#include <array>
#include <sstream>

#include "kelcore/AsciiToUTF16.h"

namespace kelui::host {
namespace {

using Action = DialogStep::Action;

struct ActionName {
    Action action;
    std::string_view name;
    // False for an action on the window itself; Parse then rejects a further word.
    bool takesIdentifier;
};
// clang-format off
constexpr std::array<ActionName, 5> kActionNames = {{
    {Action::kType,   "type",   true},
    {Action::kSelect, "select", true},
    {Action::kPick,   "pick",   true},
    {Action::kPress,  "press",  true},
    {Action::kClose,  "close",  false},
}};
// clang-format on

std::string_view TrimSpaces(std::string_view text) {
    // Only the space character is trimmed; a tab stays part of the text.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Splits off the first word of text; text keeps the rest.
std::string_view NextWord(std::string_view& text) {
    text = TrimSpaces(text);
    // Without a further space, find answers npos; the minimum turns that into the full length, so
    // the last word is taken whole and the second substr stays in range.
    const auto end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    text = TrimSpaces(text.substr(end));
    return word;
}

const ActionName& FindAction(std::string_view name, std::string_view step) {
    for (const ActionName& entry : kActionNames) {
        if (entry.name == name) return entry;
    }
    // An empty step ends here too, since its first word is empty and matches no entry.
    throw DialogScriptError("dialog step \"" + std::string(step) +
                            "\": unknown action; expected type, select, pick, press or close");
}

template <class Control>
boost::intrusive_ptr<Control> Require(const ui::UI_Dialog& dialog, const DialogStep& step,
                                      std::string_view kind) {
    // A node of another kind gives null just as a missing one does, so both share this message.
    auto control = FindControl<Control>(dialog, step.identifier);
    if (!control) {
        throw DialogScriptError("dialog step \"" + step.ToString() + "\": the dialog has no " +
                                std::string(kind) + " \"" + step.identifier + "\"");
    }
    return control;
}

bool Perform(ui::UI_Dialog& dialog, const DialogStep& step) {
    switch (step.action) {
        case Action::kType:
            // The temporary pointer lives until the full expression ends, which keeps the control
            // alive while its handlers run.
            return TypeText(*Require<ui::UI_NumberEdit>(dialog, step, "numeric field"), step.text);
        case Action::kSelect:
            return SelectRadioButton(*Require<ui::UI_RadioButton>(dialog, step, "radio button"));
        case Action::kPick:
            return PickPopupItem(*Require<ui::UI_Popup>(dialog, step, "popup"),
                                 kelcore::utility::AsciiToUTF16(step.text));
        case Action::kPress: return PressButton(*Require<ui::UI_Button>(dialog, step, "button"));
        case Action::kClose: return CloseWindow(dialog);
    }
    // Reached only with a value outside the enumerators; Run then raises.
    return false;
}

}  // namespace

DialogStep DialogStep::Parse(std::string_view text) {
    std::string_view rest = text;
    const ActionName& action = FindAction(NextWord(rest), text);
    DialogStep step;
    step.action = action.action;
    if (action.takesIdentifier) {
        step.identifier = std::string(NextWord(rest));
        if (step.identifier.empty()) {
            throw DialogScriptError("dialog step \"" + std::string(text) + "\": names no control");
        }
    }
    // The remainder keeps its inner spaces: "pick size Very large" gives identifier "size" and
    // text "Very large". It may be empty here; "type width" parses and is refused only when
    // played.
    if (step.action == Action::kType || step.action == Action::kPick) {
        step.text = std::string(rest);
        // Marks the remainder as used, so the check below sees leftovers of the other actions
        // only: "press ok now" raises for "now".
        rest = {};
    }
    if (!rest.empty()) {
        throw DialogScriptError("dialog step \"" + std::string(text) + "\": unexpected \"" +
                                std::string(rest) + "\"");
    }
    return step;
}

std::string DialogStep::ToString() const {
    std::ostringstream text;
    for (const ActionName& entry : kActionNames) {
        if (entry.action == action) text << entry.name;
    }
    // Words are joined by single spaces, so extra spaces around the identifier in the parsed text
    // do not come back.
    if (action != Action::kClose) text << ' ' << identifier;
    if (action == Action::kType || action == Action::kPick) text << ' ' << this->text;
    return text.str();
}

DialogScriptError::DialogScriptError(const std::string& what) : std::runtime_error(what) {}
DialogScriptError::~DialogScriptError() = default;

ScriptedDialogDriver::ScriptedDialogDriver(std::vector<DialogStep> steps)
    : mSteps(std::move(steps)) {}

ScriptedDialogDriver::ScriptedDialogDriver(const std::vector<std::string>& steps) {
    for (const std::string& step : steps) mSteps.push_back(DialogStep::Parse(step));
}

ScriptedDialogDriver::~ScriptedDialogDriver() = default;

void ScriptedDialogDriver::Run(ui::UI_Dialog& dialog) {
    // The order matters: once a step closes the dialog, a later step on one of its controls is
    // refused and raises.
    for (const DialogStep& step : mSteps) {
        if (!Perform(dialog, step)) {
            throw DialogScriptError("dialog step \"" + step.ToString() +
                                    "\": the control did not react (disabled, closed dialog, "
                                    "text that is not a number, or no such entry)");
        }
    }
}

}  // namespace kelui::host
