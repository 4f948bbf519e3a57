/*
 * Looks for the flash that belongs to a tone burst and measures how far apart the two are. Each
 * burst's sample is mapped to a frame through the start times of both streams, and the mean lumas
 * around that frame go to FindFlash. The first burst with a flash gives the report, and later
 * bursts are not tried.
 */
#include "Verify/SyncCheck.h"

#include <algorithm>
#include <cmath>

#include "Base/NumberText.h"
#include "Lineup/Picture/Flash.h"

namespace barsandtone::verify {
namespace {

// Frames either side of a burst's own frame looked at for its flash: a
// sound half a second out is still found.
constexpr int64_t kSearchFrames = 12;

}  // namespace

std::optional<SyncReport> CheckSync(std::span<const int64_t> bursts, double sampleRate,
                                    LookedAtFrames& frames, std::optional<double> toleranceMs) {
    const media::VideoStreamInfo& info = frames.Info();
    // Without the sound's start time the two streams share no clock to compare them on.
    if (!info.audioStartSeconds || !info.yuv) return std::nullopt;
    const double fps = static_cast<double>(info.rateNumerator) / info.rateDenominator;
    // Seconds from the first sample to the first frame.
    const double videoLead = info.startSeconds - *info.audioStartSeconds;
    for (const int64_t burst : bursts) {
        // At 48000 Hz and 25 fps, sample 480000 is 10 s in, so frame 250; if the video starts 0.04
        // s after the sound, it is frame 249.
        const double burstFrame = (static_cast<double>(burst) / sampleRate - videoLead) * fps;
        const int64_t first = std::max<int64_t>(0, std::llround(burstFrame) - kSearchFrames);
        std::vector<double> lumas;
        int bits = 8;
        for (int64_t f = first; f <= std::llround(burstFrame) + kSearchFrames; ++f) {
            const FrameSeen* seen = frames.At(f);
            // At the end of the picture the lumas gathered so far are still searched.
            if (seen == nullptr) break;
            bits = seen->bits;
            lumas.push_back(seen->meanLuma);
        }
        const std::optional<std::size_t> flash = lineup::FindFlash(lumas, bits);
        if (!flash) continue;
        SyncReport report;
        // The flash index counts from `first`, which is clipped at 0 for early bursts.
        report.flashFrame = first + static_cast<int64_t>(*flash);
        report.flashSample =
            std::llround((videoLead + static_cast<double>(report.flashFrame) / fps) * sampleRate);
        report.burstSample = burst;
        report.sampleRate = sampleRate;
        report.offsetMs = static_cast<double>(burst - report.flashSample) * 1000.0 / sampleRate;
        report.offsetFrames = report.offsetMs * fps / 1000.0;
        // Half a frame is 20 ms at 25 fps. An offset equal to the tolerance still passes.
        report.toleranceMs = toleranceMs.value_or(500.0 / fps);
        if (std::fabs(report.offsetMs) > report.toleranceMs) {
            report.faults.push_back({"sync",
                                     "the sound is " + FixedText(std::fabs(report.offsetMs), 2) +
                                         " ms (" + FixedText(std::fabs(report.offsetFrames), 2) +
                                         " frames) " + (report.offsetMs > 0 ? "late" : "early") +
                                         " against the picture",
                                     report.offsetMs,
                                     static_cast<double>(report.flashSample) / sampleRate,
                                     {}});
        }
        return report;
    }
    return std::nullopt;
}

}  // namespace barsandtone::verify
