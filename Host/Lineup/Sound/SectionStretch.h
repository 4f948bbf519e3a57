#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "Lineup/Sound/CycleClock.h"
#include "Lineup/Sound/Measurement.h"
#include "Lineup/Sound/SoundFrames.h"

namespace barsandtone::lineup {

struct SectionBounds {
    int64_t start, end;  // samples, [start, end)
};

// Where the line-up sounds: the stretches of sound between frames where every
// channel is quiet, and among them those that hold the runs the fits found
// their tone in. The section reaches from the start of the sound that holds
// the first such run to the end of the one that holds the last, but not far
// beyond either where the sound goes on without a break (a slate before,
// programme after).
class SectionStretch {
  public:
    explicit SectionStretch(double sampleRate) : mFs(sampleRate) {}

    void Frame(const SoundFrame& frame);
    // A run that held its tone over samples from..to.
    void Evidence(int64_t from, int64_t to);
    // Once every frame and run is in: lastLoud, as SoundFrames answers it; the
    // findings, where sound the line-up holds silent ends the section;
    // longestBlock, of the fits; seen, the recording's frames. Empty: no run
    // held its tone.
    std::optional<SectionBounds> Finish(int64_t lastLoud, std::span<const Finding> findings,
                                        int64_t longestBlock, int64_t seen);

  private:
    void CloseStretch(int64_t lastLoud);
    int64_t StretchContaining(int64_t position) const;

    double mFs;
    bool mStretchOpen = false;
    int64_t mStretchStart = 0;
    std::deque<std::pair<int64_t, int64_t>> mStretches;  // the last closed ones
    std::optional<int64_t> mSectionStart;
    int64_t mEvidenceEnd = 0, mEvidenceStretch = -1, mEvidenceStretchEnd = -1;
    int64_t mEvidenceStart = std::numeric_limits<int64_t>::max();
};

// Where the first cycle that lies wholly in the recording and begins in the
// section begins, as the clock places it; empty when no edge has set the
// clock or no whole cycle follows.
std::optional<int64_t> FirstWholeCycle(const CycleClock& clock, double cycleSeconds,
                                       std::optional<int64_t> sectionStart, int64_t seen);

}  // namespace barsandtone::lineup
