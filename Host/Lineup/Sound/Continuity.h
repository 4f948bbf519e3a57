#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Lineup/Sound/ChannelExpectation.h"
#include "Lineup/Sound/FittedRun.h"
#include "Lineup/Sound/Measurement.h"
#include "Lineup/Sound/SoundFrames.h"

namespace barsandtone::lineup {

// Finds what happens at a time that the line-up does not explain: spans of a
// channel where it should sound and is silent or the reverse, judged frame by
// frame; runs whose tone distorts, or whose level, frequency or phase against
// the reference moved from the same run's first. Findings of a kind on a
// channel no more than a cycle apart (a second for the steady tone) are
// joined into one.
class Continuity {
  public:
    // frameLength: samples a frame, as SoundFrames cuts them.
    Continuity(StreamFormat format, const MeasurementPlan& plan, int64_t frameLength);

    void Frame(const SoundFrame& frame, const IChannelExpectation& expectation);
    void Judge(const FittedRun& run);
    // Ends the spans still open: the recording has ended.
    void Finish();

    // In time order, at most kMostFindings; the rest counted.
    const std::vector<Finding>& Findings() const { return mFindings; }
    int64_t FindingsLeftOut() const { return mFindingsLeftOut; }

  private:
    // A span of frames of one kind on one channel, open while it lasts.
    struct Span {
        bool open = false;
        Finding::What what = Finding::What::kSilent;
        int64_t from = 0, to = 0, bad = 0;
    };
    // Per channel, a run's first measure, by run.
    struct FirstOfRuns {
        std::map<int, ToneMeasure> tone;
        std::map<int, double> phase;  // against the reference, radians
    };

    void Bad(int channel, Finding::What what, int64_t from, int64_t to);
    void CloseSpan(int channel);
    void Emit(const Finding& finding);

    double mFs;
    int64_t mFrameLength;
    int64_t mJoinGap;  // samples
    double mLevelToleranceDb;
    std::vector<Span> mSpans;
    std::vector<FirstOfRuns> mFirsts;
    std::vector<Finding> mFindings;
    int64_t mFindingsLeftOut = 0;
};

}  // namespace barsandtone::lineup
