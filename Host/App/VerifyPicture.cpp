/*
 * Checks a video file's start timecode, bars and sync in one pass over an opened frame reader, and
 * gives no result when the file cannot be opened as video. Findings that cannot be made become
 * notes.
 */
#include "App/VerifyPicture.h"

#include <cmath>

namespace barsandtone::app {

std::optional<PictureCheck> CheckPicture(const std::filesystem::path& file, double tolerance10,
                                         std::optional<double> syncToleranceMs) {
    const std::unique_ptr<media::VideoFrames> frames = media::VideoFrames::Open(file);
    if (!frames) return std::nullopt;
    PictureCheck check;
    check.stream = frames->Info();
    check.timecode = lineup::CheckTimecode(check.stream.timecode, check.stream.rateNumerator,
                                           check.stream.rateDenominator);
    if (!check.stream.yuv) {
        check.notes.push_back("its picture is " + check.stream.pixelFormat +
                              ", not Y'CbCr: the bars are not read");
        // Stream details and timecode are already filled in here; bars and sync stay empty.
        return check;
    }
    // About one second in frames: 30000/1001 gives 30. The minimum of 1 keeps the search moving at
    // very low rates.
    const auto second =
        std::max<int64_t>(1, std::llround(static_cast<double>(check.stream.rateNumerator) /
                                          check.stream.rateDenominator));
    for (int64_t index = 0;; index += second) {
        // Without a positive frame count, the search ends when Frame returns nothing.
        if (check.stream.frameCount > 0 && index >= check.stream.frameCount) break;
        const std::optional<lineup::CodePicture> picture = frames->Frame(index);
        if (!picture) break;
        if (const lineup::BarsPattern* pattern = lineup::RecognisePattern(*picture)) {
            check.barsFrame = index;
            check.bars = lineup::CheckBars(*picture, *pattern, check.stream.tags, tolerance10);
            break;
        }
    }
    if (!check.bars) check.notes.push_back("no bars found in the picture");
    check.sync = CheckSync(file, *frames, syncToleranceMs);
    // Read last, since CheckSync uses the same reader.
    check.decodedFrames = frames->DecodedFrames();
    return check;
}

}  // namespace barsandtone::app
