#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Lineup/Sound/ChannelExpectation.h"
#include "Lineup/Sound/ClockEdges.h"
#include "Lineup/Sound/CyclePhases.h"
#include "Lineup/Sound/DelaySolver.h"
#include "Lineup/Sound/FittedRun.h"
#include "Lineup/Sound/LineupSequences.h"
#include "Lineup/Sound/Measurement.h"
#include "Lineup/Sound/ToneFit.h"

namespace barsandtone::lineup {

// Tones are measured this far inside their runs, clear of the edges, of the
// survey's error in placing them and of small delays.
constexpr double kRunGuardSeconds = 0.03;

// The tone fits of a measurement: every run the plan's model places in each
// cycle as the clock puts it (or each second of a steady tone) is fitted
// block by block on the channels that carry it, and the edges of each cycle
// set the clock before the next is planned. From the fits: each channel's
// identifying tone, its DC offset, its worst distortion, and the phases the
// delay solver needs; and, as the clock stands, what the line-up has each
// channel do at a time.
class RunFits : public IChannelExpectation {
  public:
    RunFits(StreamFormat format, MeasurementPlan plan);
    ~RunFits() override;
    RunFits(const RunFits&) = delete;
    RunFits& operator=(const RunFits&) = delete;

    // Samples from..to of every file channel, `channels[c][n - from]`, the
    // next after those before; answers the runs that ended in them.
    std::vector<FittedRun> Add(std::span<const std::vector<float>> channels, int64_t from,
                               int64_t to);
    // The recording has ended: answers the runs still open.
    std::vector<FittedRun> Finish();

    // Per file channel, its DC offset as the blocks that held their tone showed it.
    std::vector<double> Offsets() const;
    Expect Expected(int channel, double position, double& amplitude) const override;

    const CycleClock& Clock() const { return mEdges.Clock(); }
    int64_t LongestBlock() const;
    // Sets the tone, offset and distortion of every channel whose identifying tone held.
    void SolveTones(std::span<ChannelMeasure> channels) const;
    // Per file channel, what its phases and edges told.
    std::vector<ChannelTiming> Timing() const;
    DelaySolver Solver() const;

  private:
    struct Member;
    struct Run;
    struct ToneEvidence;

    const ToneBasis& BasisFor(double hz);
    void StartSteadySecond(int64_t second, int64_t now);
    void PlanCycle(int64_t cycle, int64_t now);
    void PlanRun(int r, int64_t cycle, int64_t now);
    void Process(Run& run, std::span<const std::vector<float>> channels, int64_t from, int64_t to);
    void CloseBlock(Run& run);
    void Conclude(Run& run, std::vector<FittedRun>& fitted);
    FittedRun Measure(const Run& run, Member& member);
    bool IsIdentifyingTone(int channel, const Run& run) const;
    bool Breaks(int channel) const;

    StreamFormat mFormat;
    MeasurementPlan mPlan;
    int mReference;
    ClockEdges mEdges;
    CyclePhases mPhases;
    std::vector<ToneEvidence> mEvidence;        // per file channel
    std::vector<ChannelPhases> mChannelPhases;  // per file channel
    double mSteadyHz;                           // the steady tone's frequency, as the fits take it
    int64_t mNextCycle = 0;
    std::vector<std::unique_ptr<ToneBasis>> mBases;
    std::vector<Run> mRuns;
    std::vector<std::vector<ChannelEdge>> mModelEdges;  // per model channel
};

}  // namespace barsandtone::lineup
