/*
 * Lays out help text in two columns by greedy word wrapping; OptionHelp is HangingText with a
 * fixed indent and text column.
 */
#include "App/HelpText.h"

namespace barsandtone::app {
namespace {

constexpr std::size_t kTextColumn = 25;
constexpr std::size_t kWidth = 80;

}  // namespace

std::string OptionHelp(std::string_view option, std::string_view text) {
    return HangingText("  " + std::string(option), text, kTextColumn);
}

std::string HangingText(std::string_view head, std::string_view text, std::size_t column) {
    std::string help;
    std::string line(head);
    // The extra 1 keeps a space between head and text: a head of 24 characters shares its line at
    // column 25, one of 25 does not.
    if (line.size() + 1 > column) {
        help = line + "\n";
        line.clear();
    }
    line.resize(column, ' ');
    bool lineHasText = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(at, end - at);
        at = end + 1;
        // A word too long for an empty line is still put there whole, so the line may exceed the
        // width.
        if (lineHasText && line.size() + 1 + word.size() > kWidth) {
            help += line + "\n";
            line.assign(column, ' ');
            lineHasText = false;
        }
        if (lineHasText) line += ' ';
        line += word;
        lineHasText = true;
    }
    return help + line + "\n";
}

}  // namespace barsandtone::app
