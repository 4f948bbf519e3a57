/*
 * Picks the time stamp for written files: the clock when SOURCE_DATE_EPOCH is unset, otherwise its
 * value, with an unusable setting refused rather than replaced by the clock.
 */
#include "App/CreationDate.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "Base/HostErrors.h"

namespace barsandtone::app {

CreationDate FileCreationDate() {
    const char* setting = std::getenv("SOURCE_DATE_EPOCH");
    if (setting == nullptr) return {static_cast<int64_t>(std::time(nullptr)), false};
    constexpr int64_t kLastSecondOf9999 = 253402300799;
    const std::string_view text(setting);
    int64_t seconds = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // Parsing stops at the first character that is no digit, so the end test is what refuses
    // "12x". A variable set to nothing is refused too; 0 is accepted.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < 0 ||
        seconds > kLastSecondOf9999) {
        throw UsageError("SOURCE_DATE_EPOCH \"" + std::string(text) +
                         "\" is not a count of seconds since 1970-01-01 00:00:00 UTC");
    }
    return {seconds, true};
}

}  // namespace barsandtone::app
