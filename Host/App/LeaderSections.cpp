/*
 * Turns the section lengths of the options into whole frames at a given rate. SectionLengths takes
 * either the default list, with its lengths in seconds, or the text of --sections, which it splits
 * at the commas and hands to ParseItem piece by piece. Seconds from both sources meet in
 * FromSeconds, which rounds and reports it on stderr; counts of frames bypass it, as they are
 * already whole.
 */
#include "App/LeaderSections.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "App/OptionValues.h"
#include "Base/HostErrors.h"
#include "Base/NumberText.h"
#include "Base/Suggestions.h"
#include "Leader/Section.h"

namespace barsandtone::app {
namespace {

// A length in seconds as whole frames; says so when the seconds are not (a
// decimal such as 0.12 s at 25 fps is whole up to the rounding of its digits).
leader::SectionLength FromSeconds(const leader::SectionKind& kind, std::string_view what,
                                  double seconds, const VideoFrameRate& rate) {
    // At 25 fps, 0.5 s is 12.5 frames; llround takes halves away from zero, so it becomes 13
    // frames, reported as 0.520 s. The result keeps the unrounded 12.5 beside the 13. Within 1e-6
    // of a whole number the difference counts as floating-point noise, and the whole number is
    // stored in both places.
    const double exact = seconds * rate.Hz();
    const int64_t frames = std::llround(exact);
    if (std::abs(static_cast<double>(frames) - exact) > 1e-6) {
        std::fprintf(stderr, "barsandtone: %s is %.3f frames at %s fps; rounded to %s (%.3f s)\n",
                     std::string(what).c_str(), exact, std::string(rate.name).c_str(),
                     Counted(frames, "frame").c_str(), static_cast<double>(frames) / rate.Hz());
        return {&kind, frames, exact};
    }
    return {&kind, frames, static_cast<double>(frames)};
}

// Returns a reference, not a copy, because SectionLength keeps the kind's address; the kinds must
// therefore outlive the lengths.
const leader::SectionKind& KindNamed(std::string_view name) {
    if (const leader::SectionKind* kind = leader::SectionKindNamed(name)) return *kind;
    std::vector<std::string> known;
    for (const leader::SectionKind& kind : leader::SectionKinds()) known.emplace_back(kind.name);
    throw UsageError("unknown section kind " + Quoted(name) + " in --sections; the kinds are " +
                     NameList(known, ", ") + DidYouMean(name, known));
}

// "bars:60", "countdown:240f".
leader::SectionLength ParseItem(std::string_view item, const VideoFrameRate& rate) {
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) {
        throw UsageError("--sections item " + Quoted(item) +
                         " is not KIND:LENGTH (a length in seconds, or frames as 48f)");
    }
    const leader::SectionKind& kind = KindNamed(item.substr(0, colon));
    const std::string_view length = item.substr(colon + 1);
    const std::string what = "--sections " + std::string(item);
    if (!length.empty() && length.back() == 'f') {
        // The limit in seconds becomes a limit in frames, rounded down so that a count cannot
        // exceed it: 3600 s is 90000 frames at 25 fps and 107892 at 29.97.
        const auto longest = static_cast<int64_t>(std::floor(kLongestSection * rate.Hz()));
        const int64_t frames =
            ParseWhole(what + " (frames)", length.substr(0, length.size() - 1), 0, longest);
        return {&kind, frames, static_cast<double>(frames)};
    }
    const double seconds = ParseInRange(what, length, 0.0, kLongestSection, "seconds");
    return FromSeconds(kind, what, seconds, rate);
}

}  // namespace

// Counts at the rate passed in, not at options.rate. "bars:60,black:48f" at 25 fps gives 1500 and
// 48 frames, in the order written; a kind that occurs twice gives two entries.
std::vector<leader::SectionLength> SectionLengths(const LeaderOptions& options,
                                                  const VideoFrameRate& rate) {
    std::vector<leader::SectionLength> lengths;
    if (options.sections.empty()) {
        const std::span<const leader::SectionKind> kinds = leader::SectionKinds();
        for (std::size_t s = 0; s < kinds.size(); ++s) {
            if (kinds[s].lengthOption.empty()) continue;
            const std::string what =
                std::string(kinds[s].lengthOption) + " " + ShortestText(options.sectionSeconds[s]);
            lengths.push_back(FromSeconds(kinds[s], what, options.sectionSeconds[s], rate));
        }
        return lengths;
    }
    std::string_view rest = options.sections;
    while (true) {
        const std::size_t comma = rest.find(',');
        // Without a further comma, substr takes all that is left and the loop ends after this
        // item. A trailing comma leaves an empty rest for one more round, so "bars:60," is refused
        // as having an empty item.
        const std::string_view item = rest.substr(0, comma);
        if (item.empty()) {
            throw UsageError("--sections " + Quoted(options.sections) + " has an empty item");
        }
        lengths.push_back(ParseItem(item, rate));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return lengths;
}

}  // namespace barsandtone::app
