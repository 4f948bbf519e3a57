/*
 * Lays a leader plan out as fixed-width text: a header row, a row for each section, the sync frame
 * when the plan has one, and the programme start. It plans nothing itself and takes its figures
 * from the plan. Note supplies the remark that ends a section's row.
 */
#include "App/LeaderTimeline.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "Base/NumberText.h"
#include "Leader/Section.h"

namespace barsandtone::app {
namespace {

// A stretched section is compared with its asked length rounded to whole frames, and that remark
// takes precedence over the rounding one. Otherwise 48 frames for an asked 47.952 gives "(rounded
// from 47.952 frames)", and an exact length gives no remark.
std::string Note(const leader::PlannedSection& section) {
    const auto asked = static_cast<int64_t>(std::llround(section.askedFrames));
    if (section.stretched) {
        return "  (" + std::string(section.frames > asked ? "stretched" : "shrunk") + " from " +
               std::to_string(asked) + " to meet the programme start)";
    }
    if (static_cast<double>(section.frames) != section.askedFrames) {
        std::array<char, 64> text{};
        std::snprintf(text.data(), text.size(), "  (rounded from %.3f frames)",
                      section.askedFrames);
        return text.data();
    }
    return "";
}

}  // namespace

std::string TimelineText(const leader::LeaderPlan& plan) {
    std::array<char, 96> header{};
    std::snprintf(header.data(), header.size(), "  %-10s %-11s  %-11s  %8s  %10s\n", "section",
                  "first", "last", "frames", "samples");
    std::string text = header.data();
    for (const leader::PlannedSection& section : plan.sections) {
        std::array<char, 160> line{};
        // A section of no frames has no first or last timecode to show. Its note still tells why,
        // as when 0.4 frames was rounded to none.
        if (section.frames == 0) {
            std::snprintf(line.data(), line.size(), "  %-10s (none)%s\n",
                          std::string(section.kind->name).c_str(), Note(section).c_str());
        } else {
            std::snprintf(line.data(), line.size(), "  %-10s %s  %s  %8lld  %10lld%s\n",
                          std::string(section.kind->name).c_str(), section.first.Text().c_str(),
                          section.last.Text().c_str(), static_cast<long long>(section.frames),
                          static_cast<long long>(section.samples), Note(section).c_str());
        }
        text += line.data();
    }
    if (plan.syncFrame) {
        const int64_t first =
            SamplesBeforeFrame(*plan.syncFrame, plan.rate, plan.streams.sampleRate);
        // The samples before the next frame mark the exclusive end, hence the `end - 1` in the
        // text.
        const int64_t end =
            SamplesBeforeFrame(*plan.syncFrame + 1, plan.rate, plan.streams.sampleRate);
        text += "  sync frame " + (plan.start + *plan.syncFrame).Text() + " (frame " +
                std::to_string(*plan.syncFrame) + "): the flash, and the pop in samples " +
                std::to_string(first) + " to " + std::to_string(end - 1) + "\n";
    }
    text += "  programme  " + plan.End().Text() + "\n";
    return text;
}

}  // namespace barsandtone::app
