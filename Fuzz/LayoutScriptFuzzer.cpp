// Any text as a dialog layout script: reading it and building its controls
// either succeed or raise the script's own error, which names a place inside
// the text. No other exception escapes and nothing is read outside the text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzChecks.h"
#include "kelvesk/VeskBuilder.h"
#include "kelvesk/VeskScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const kelvesk::script::Layout layout = kelvesk::script::ParseLayout(text);
        kelvesk::script::BuildView(layout);
    } catch (const kelvesk::script::ScriptError& error) {
        // A fault may lie just past the last character (a script cut short).
        const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        fuzz::Require(error.Line() >= 1 && static_cast<std::size_t>(error.Line()) <= lines + 1,
                      "a fault names a line of the text");
        fuzz::Require(error.Column() >= 1 && static_cast<std::size_t>(error.Column()) <= size + 1,
                      "a fault names a column of its line");
    }
    return 0;
}
