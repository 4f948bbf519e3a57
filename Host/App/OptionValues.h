#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace CLI {
class App;
}

namespace barsandtone::app {

// Reading the values of options, each refusal naming the option and what it
// needs. All raise UsageError.
double ParseNumber(std::string_view option, std::string_view text);
double ParseInRange(std::string_view option, std::string_view text, double low, double high,
                    std::string_view unit);
int64_t ParseWhole(std::string_view option, std::string_view text, int64_t low, int64_t high);
// "WxH", each side 1 to 8192 pixels.
std::pair<int32_t, int32_t> ParseSize(std::string_view option, std::string_view text);

// Text in double quotes, as the refusals show what the user typed.
std::string Quoted(std::string_view text);

// Registers "--name VALUE" (also "--name=VALUE") on a command. apply reads the
// text into the command's options once parsing ends; given twice, the last
// value counts.
void AddValueOption(CLI::App& command, const std::string& name,
                    std::function<void(std::string_view)> apply);

}  // namespace barsandtone::app
