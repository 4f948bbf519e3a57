/*
 * Turns the text of options into checked values and raises a UsageError that names the option for
 * text it cannot accept. ParseInRange builds on ParseNumber and ParseSize on ParseWhole, so syntax
 * is judged before range. AddValueOption connects a command's own callback, which may call these
 * parsers, to CLI11.
 */
#include "App/OptionValues.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>

#include "Base/HostErrors.h"
#include "Base/NumberText.h"

namespace barsandtone::app {
namespace {

[[noreturn]] void Fail(const std::string& message) {
    throw UsageError(message);
}

}  // namespace

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text).push_back('"');
    return quoted;
}

double ParseNumber(std::string_view option, std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so comparing `end` refuses "12x". It
    // does accept "inf" and "nan", which isfinite turns away; ParseInRange relies on that, since
    // NaN would pass both of its comparisons.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        Fail(std::string(option) + " needs a number, not " + Quoted(text));
    }
    return value;
}

double ParseInRange(std::string_view option, std::string_view text, double low, double high,
                    std::string_view unit) {
    const double value = ParseNumber(option, text);
    if (value < low || value > high) {
        Fail(std::string(option) + " " + std::string(text) + " is outside " + ShortestText(low) +
             " to " + ShortestText(high) + " " + std::string(unit));
    }
    return value;
}

int64_t ParseWhole(std::string_view option, std::string_view text, int64_t low, int64_t high) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for int64_t also sets `error`, so it gets this message and not the range
    // one.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        Fail(std::string(option) + " needs a whole number, not " + Quoted(text));
    }
    if (value < low || value > high) {
        Fail(std::string(option) + " " + std::string(text) + " is outside " + std::to_string(low) +
             " to " + std::to_string(high));
    }
    return value;
}

std::pair<int32_t, int32_t> ParseSize(std::string_view option, std::string_view text) {
    const auto cross = text.find('x');
    if (cross == std::string_view::npos) {
        Fail(std::string(option) + " needs WIDTHxHEIGHT, not " + Quoted(text));
    }
    constexpr int64_t kLargest = 8192;
    // "1920x1080" gives 1920 and 1080. A missing side is empty text and a second 'x' stays in the
    // height, so ParseWhole refuses both. The upper bound keeps the casts to int32_t lossless.
    return {static_cast<int32_t>(ParseWhole(option, text.substr(0, cross), 1, kLargest)),
            static_cast<int32_t>(ParseWhole(option, text.substr(cross + 1), 1, kLargest))};
}

// The option keeps `apply` for later, so whatever it captures by reference must live until parsing
// ends.
void AddValueOption(CLI::App& command, const std::string& name,
                    std::function<void(std::string_view)> apply) {
    command
        .add_option_function<std::string>(
            name, [apply = std::move(apply)](const std::string& text) { apply(text); })
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

}  // namespace barsandtone::app
