#include "Lineup/Sound/RunFits.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "Lineup/Sound/SilenceFloor.h"

namespace barsandtone::lineup {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Fit blocks: at least 20 ms and three periods of the tone.
constexpr double kBlockSeconds = 0.02;
constexpr double kBlockPeriods = 3.0;
// Continuity is judged clear of the model's edges by the survey's error in
// placing them.
constexpr double kContinuityGuardSeconds = 0.015;

// Fits a line to phases as they come, unwrapping each against the last.
struct PhaseLine {
    int64_t count = 0;
    double last = 0.0, unwrapped = 0.0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;

    void Add(double x, double phase) {
        unwrapped = count == 0 ? phase : unwrapped + WrapPhase(phase - last);
        last = phase;
        ++count;
        sx += x;
        sy += unwrapped;
        sxx += x * x;
        sxy += x * unwrapped;
    }
    double Spread() const { return count ? sxx - sx * sx / static_cast<double>(count) : 0.0; }
    double Slope() const {
        return Spread() > 0.0 ? (sxy - sx * sy / static_cast<double>(count)) / Spread() : 0.0;
    }
    double Intercept() const {
        return count ? (sy - Slope() * sx) / static_cast<double>(count) : 0.0;
    }
};

// The reference is the channel that carries the sequence's first channel (or
// the first of a steady tone's).
int ChooseReference(const MeasurementPlan& plan, int channels) {
    int bestChannel = -1;
    for (int c = 0; c < channels; ++c) {
        const auto& carried = plan.carries[static_cast<std::size_t>(c)];
        if (carried &&
            (bestChannel < 0 || *carried < *plan.carries[static_cast<std::size_t>(bestChannel)]))
            bestChannel = c;
    }
    if (!plan.model && !plan.steadyChannels.empty()) bestChannel = plan.steadyChannels.front();
    return bestChannel;
}

// Where the reference has edges of its own, they alone set the clock.
std::optional<int> TimingChannel(const MeasurementPlan& plan, int reference) {
    if (!plan.model || reference < 0) return std::nullopt;
    const int modelChannel = *plan.carries[static_cast<std::size_t>(reference)];
    if (EdgesOfChannel(*plan.model, modelChannel).empty()) return std::nullopt;
    return reference;
}

}  // namespace

// One channel's fit of a run.
struct RunFits::Member {
    int channel;
    double sumX = 0, sumCos = 0, sumSin = 0;
    std::complex<double> phasor{};
    PhaseLine line{};
    double amplitudeSum = 0.0;
    int64_t blocks = 0;
    double sumSquares = 0.0;
    // What each block that holds the tone leaves of it, as a ratio of mean squares.
    std::vector<float> residualRatios{};
    int64_t firstFit = -1, lastFit = -1;      // where those blocks begin and end
    std::complex<double> againstReference{};  // sum of phasor · conj(the reference's)
};

struct RunFits::Run {
    double hz;
    double amplitude;
    bool inPhaseWithCycle;
    int64_t cycle;
    int64_t begin, end;
    const ToneBasis* basis;
    int64_t blockStart;
    std::vector<Member> members;
    int referenceMember = -1;
    int run = 0;  // in the model's runs; 0 for the steady tone
};

// Per file channel, what the runs of its identifying tone told.
struct RunFits::ToneEvidence {
    double amplitudeSum = 0.0;
    int64_t blocks = 0;
    // The runs' frequencies (cycles a sample), weighted by how well each run tells it.
    double cyclesWeighted = 0.0, cyclesWeight = 0.0;
    double cyclesPerSample = 0.0;  // of the identifying tone's basis
    double offsetSum = 0.0;        // the fitted mean of the blocks that hold their tone
    int64_t offsets = 0;
    double worstDistortion = 0.0;  // of a run, as a ratio of RMS
};

RunFits::RunFits(StreamFormat format, MeasurementPlan plan)
    : mFormat(format),
      mPlan(std::move(plan)),
      mReference(ChooseReference(mPlan, format.channelCount)),
      mEdges(format, mPlan, TimingChannel(mPlan, mReference)),
      mPhases(mPlan.model ? mPlan.model->cycleSeconds : 0.0, kEdgeReachSeconds * format.sampleRate,
              mReference),
      mEvidence(static_cast<std::size_t>(format.channelCount)),
      mChannelPhases(static_cast<std::size_t>(format.channelCount)),
      mSteadyHz(mPlan.steadyHz) {
    if (mPlan.model) {
        mNextCycle = Clock().CycleAt(0.0);
        for (std::size_t m = 0; m < mPlan.model->channels.size(); ++m)
            mModelEdges.push_back(EdgesOfChannel(*mPlan.model, static_cast<int>(m)));
    }
}

RunFits::~RunFits() = default;

// Runs are planned a cycle at a time, a little before it begins, so that the
// clock has learnt from the last cycle's edges.
std::vector<FittedRun> RunFits::Add(std::span<const std::vector<float>> channels, int64_t from,
                                    int64_t to) {
    if (mPlan.model) {
        const double reach = kEdgeReachSeconds * mFormat.sampleRate;
        while (Clock().At(static_cast<double>(mNextCycle) * mPlan.model->cycleSeconds) -
                   3.0 * reach <=
               static_cast<double>(to)) {
            PlanCycle(mNextCycle++, from);
        }
    } else if (!mPlan.steadyChannels.empty()) {
        while (static_cast<double>(mNextCycle) * mFormat.sampleRate < static_cast<double>(to))
            StartSteadySecond(mNextCycle++, from);
    }
    for (Run& run : mRuns) Process(run, channels, from, to);
    std::vector<FittedRun> fitted;
    std::erase_if(mRuns, [&](Run& run) {
        if (run.blockStart + run.basis->BlockLength() <= run.end) return false;
        Conclude(run, fitted);
        return true;
    });
    mEdges.Add(channels, from, to);
    mPhases.Settle(Clock(), to, mChannelPhases);
    return fitted;
}

std::vector<FittedRun> RunFits::Finish() {
    std::vector<FittedRun> fitted;
    for (Run& run : mRuns) Conclude(run, fitted);
    mRuns.clear();
    mEdges.Clear();
    mPhases.Settle(Clock(), std::nullopt, mChannelPhases);
    return fitted;
}

std::vector<double> RunFits::Offsets() const {
    std::vector<double> offsets;
    for (const ToneEvidence& e : mEvidence)
        offsets.push_back(e.offsets ? e.offsetSum / static_cast<double>(e.offsets) : 0.0);
    return offsets;
}

IChannelExpectation::Expect RunFits::Expected(int c, double position, double& amplitude) const {
    if (!mPlan.model) {
        amplitude = 0.0;
        return std::find(mPlan.steadyChannels.begin(), mPlan.steadyChannels.end(), c) !=
                       mPlan.steadyChannels.end()
                   ? Expect::kSound
                   : Expect::kNothing;
    }
    const auto& carried = mPlan.carries[static_cast<std::size_t>(c)];
    if (!carried) return Expect::kNothing;
    const SequenceModel& model = *mPlan.model;
    const double drift = mEdges.Drift(c);
    const double cycle = model.cycleSeconds;
    double t = std::fmod(Clock().SequenceSecondsAt(position - drift), cycle);
    if (t < 0.0) t += cycle;
    // Until edges have measured the clock's rate, it may be some ms off.
    const double guard = kContinuityGuardSeconds * (Clock().RateMeasured() ? 1.0 : 3.0);
    for (const ChannelEdge& edge : mModelEdges[static_cast<std::size_t>(*carried)]) {
        const double d = std::fabs(t - edge.at);
        if (std::min(d, cycle - d) < guard) return Expect::kNothing;
    }
    amplitude = model.channels[static_cast<std::size_t>(*carried)].amplitude;
    const std::optional<int> run = RunAt(model, *carried, t);
    if (!run) return Expect::kSilence;
    if (!Passed(model, *carried, model.runs[static_cast<std::size_t>(*run)]))
        return Expect::kNothing;
    amplitude = model.runs[static_cast<std::size_t>(*run)].amplitude;
    return Expect::kSound;
}

int64_t RunFits::LongestBlock() const {
    int64_t longest = 0;
    for (const auto& basis : mBases) longest = std::max(longest, basis->BlockLength());
    return longest;
}

void RunFits::SolveTones(std::span<ChannelMeasure> channels) const {
    for (std::size_t c = 0; c < mEvidence.size(); ++c) {
        const ToneEvidence& e = mEvidence[c];
        if (e.blocks == 0) continue;
        const double cycles =
            e.cyclesWeight > 0.0 ? e.cyclesWeighted / e.cyclesWeight : e.cyclesPerSample;
        const double amplitude = e.amplitudeSum / static_cast<double>(e.blocks);
        const double hz = cycles * mFormat.sampleRate;
        ChannelMeasure& channel = channels[c];
        channel.tone = ToneMeasure{amplitude, hz};
        if (e.offsets) channel.offset = e.offsetSum / static_cast<double>(e.offsets);
        channel.thdPlusNoise = e.worstDistortion;
    }
}

std::vector<ChannelTiming> RunFits::Timing() const {
    std::vector<ChannelTiming> timing;
    for (int c = 0; c < mFormat.channelCount; ++c) {
        timing.push_back({mChannelPhases[static_cast<std::size_t>(c)], mEdges.EdgesSeen(c),
                          mEdges.Drift(c), Breaks(c)});
    }
    return timing;
}

DelaySolver RunFits::Solver() const {
    return DelaySolver(mReference, mFormat.sampleRate * mEdges.Speed());
}

const ToneBasis& RunFits::BasisFor(double hz) {
    const double cyclesPerSample = hz / (mFormat.sampleRate * mEdges.Speed());
    for (const auto& basis : mBases) {
        if (basis->CyclesPerSample() == cyclesPerSample) return *basis;
    }
    const int64_t block =
        std::max<int64_t>(std::llround(kBlockSeconds * mFormat.sampleRate),
                          static_cast<int64_t>(std::ceil(kBlockPeriods / cyclesPerSample)));
    mBases.push_back(std::make_unique<ToneBasis>(cyclesPerSample, block));
    return *mBases.back();
}

// The steady tone a second at a time, each held against the first.
void RunFits::StartSteadySecond(int64_t second, int64_t now) {
    const double fs = mFormat.sampleRate;
    Run run{mPlan.steadyHz,  // the key its evidence is kept under
            0.0,
            false,
            second,
            std::max<int64_t>(now, std::llround(static_cast<double>(second) * fs)),
            std::llround(static_cast<double>(second + 1) * fs),
            &BasisFor(mSteadyHz),
            0,
            {},
            -1,
            0};
    run.blockStart = run.begin;
    for (const int c : mPlan.steadyChannels) {
        if (c == mReference) run.referenceMember = static_cast<int>(run.members.size());
        run.members.push_back({c});
    }
    mRuns.push_back(std::move(run));
}

void RunFits::PlanCycle(int64_t cycle, int64_t now) {
    const SequenceModel& model = *mPlan.model;
    const double fs = mFormat.sampleRate;
    const double cycleAt = static_cast<double>(cycle) * model.cycleSeconds;
    const double guard = kRunGuardSeconds * fs;
    for (std::size_t r = 0; r < model.runs.size(); ++r) {
        const ToneRun& tone = model.runs[r];
        Run run{tone.hz,
                tone.amplitude,
                tone.inPhaseWithCycle,
                cycle,
                0,
                0,
                &BasisFor(tone.hz),
                0,
                {},
                -1,
                static_cast<int>(r)};
        run.begin = std::max<int64_t>(
            now, static_cast<int64_t>(std::ceil(Clock().At(cycleAt + tone.from) + guard)));
        run.end = static_cast<int64_t>(std::floor(Clock().At(cycleAt + tone.to) - guard));
        // A run the line-up's end cuts short ends a guard before the silence,
        // as at its own end: a block across the cut would be half tone.
        if (mPlan.silentFromSample && run.begin < *mPlan.silentFromSample)
            run.end = std::min(run.end,
                               static_cast<int64_t>(std::floor(*mPlan.silentFromSample - guard)));
        run.blockStart = run.begin;
        if (run.begin + run.basis->BlockLength() > run.end) continue;
        for (int c = 0; c < mFormat.channelCount; ++c) {
            const auto& carried = mPlan.carries[static_cast<std::size_t>(c)];
            if (!carried || !((tone.channels >> *carried) & 1u)) continue;
            if (c == mReference) run.referenceMember = static_cast<int>(run.members.size());
            run.members.push_back({c});
        }
        if (!run.members.empty()) mRuns.push_back(std::move(run));
    }
    mEdges.PlanCycle(cycle, now);
}

void RunFits::Process(Run& run, std::span<const std::vector<float>> channels, int64_t from,
                      int64_t to) {
    const int64_t length = run.basis->BlockLength();
    const std::span<const float> cosines = run.basis->Cosines();
    const std::span<const float> sines = run.basis->Sines();
    const std::span<const float> weights = run.basis->Weights();
    while (run.blockStart + length <= run.end) {
        const int64_t pieceFrom = std::max(from, run.blockStart);
        const int64_t pieceTo = std::min(to, run.blockStart + length);
        if (pieceFrom >= pieceTo) {
            if (pieceFrom >= to) break;
            // The block began before this pass reached it: start at the next one.
            run.blockStart += length;
            continue;
        }
        for (Member& member : run.members) {
            const std::vector<float>& buffer = channels[static_cast<std::size_t>(member.channel)];
            double sx = 0, sc = 0, ss = 0, sq = 0;
            for (int64_t n = pieceFrom; n < pieceTo; ++n) {
                const double x = buffer[static_cast<std::size_t>(n - from)];
                const auto j = static_cast<std::size_t>(n - run.blockStart);
                sx += x * weights[j];
                sc += x * cosines[j];
                ss += x * sines[j];
                sq += x * x * weights[j];
            }
            member.sumX += sx;
            member.sumCos += sc;
            member.sumSin += ss;
            member.sumSquares += sq;
        }
        if (pieceTo < run.blockStart + length) break;
        CloseBlock(run);
        run.blockStart += length;
    }
}

void RunFits::CloseBlock(Run& run) {
    const ToneBasis& basis = *run.basis;
    const auto start = static_cast<double>(run.blockStart);
    const double x =
        start - static_cast<double>(run.begin) + 0.5 * static_cast<double>(basis.BlockLength() - 1);
    const double basisPhase = PhaseAt(start, basis.CyclesPerSample());
    for (Member& member : run.members) {
        const ToneBasis::BlockFit fit =
            basis.Fit(member.sumX, member.sumCos, member.sumSin, member.sumSquares);
        member.sumX = member.sumCos = member.sumSin = member.sumSquares = 0.0;
        const double amplitude = std::abs(fit.phasor);
        const double toneMeanSquare = 0.5 * amplitude * amplitude;
        // Silence, or something the tone does not explain: measured by the continuity frames.
        if (amplitude < kQuietPeak || fit.residualMeanSquare >= toneMeanSquare) {
            member.phasor = 0.0;
            continue;
        }
        member.phasor = fit.phasor;
        member.amplitudeSum += amplitude;
        ++member.blocks;
        member.residualRatios.push_back(
            static_cast<float>(fit.residualMeanSquare / toneMeanSquare));
        if (member.firstFit < 0) member.firstFit = run.blockStart;
        member.lastFit = run.blockStart + basis.BlockLength();
        ToneEvidence& evidence = mEvidence[static_cast<std::size_t>(member.channel)];
        evidence.offsetSum += fit.offset;
        ++evidence.offsets;
        member.line.Add(x, WrapPhase(std::arg(member.phasor) - basisPhase));
    }
    if (run.referenceMember < 0) return;
    const std::complex<double> reference =
        run.members[static_cast<std::size_t>(run.referenceMember)].phasor;
    if (reference == 0.0) return;
    for (Member& member : run.members) {
        if (member.channel == mReference || member.phasor == 0.0) continue;
        mChannelPhases[static_cast<std::size_t>(member.channel)].againstReference[run.hz] +=
            member.phasor * std::conj(reference);
        member.againstReference += member.phasor * std::conj(reference);
    }
}

void RunFits::Conclude(Run& run, std::vector<FittedRun>& fitted) {
    for (Member& member : run.members) {
        if (member.blocks == 0) continue;
        ToneEvidence& evidence = mEvidence[static_cast<std::size_t>(member.channel)];
        if (member.blocks >= 3) fitted.push_back(Measure(run, member));
        if (IsIdentifyingTone(member.channel, run)) {
            // A fit block a little off the tone's frequency sees it slightly weaker.
            const double slope = member.blocks >= 3 ? member.line.Slope() : 0.0;
            const auto b = static_cast<double>(run.basis->BlockLength());
            const double loss = 1.0 - slope * slope * (b * b - 1.0) / 24.0;
            evidence.amplitudeSum += member.amplitudeSum / loss;
            evidence.blocks += member.blocks;
            evidence.cyclesPerSample = run.basis->CyclesPerSample();
            if (member.blocks >= 3) {
                evidence.cyclesWeighted +=
                    (run.basis->CyclesPerSample() + slope / kTwoPi) * member.line.Spread();
                evidence.cyclesWeight += member.line.Spread();
            }
        }
        if (run.inPhaseWithCycle && mPlan.model) {
            mPhases.Add({member.channel, run.basis->CyclesPerSample(), run.cycle, run.begin,
                         member.line.Intercept(), member.line.Slope(),
                         static_cast<double>(member.blocks), run.hz});
        }
    }
}

// What a run tells once all of it is in: its level, frequency and
// distortion, and, of the steady tone's reference, the frequency later
// seconds are fitted at.
FittedRun RunFits::Measure(const Run& run, Member& member) {
    ToneEvidence& evidence = mEvidence[static_cast<std::size_t>(member.channel)];
    // The run's median block: a click, or a block that straddles a dropout's
    // end, is not the tone's distortion.
    std::vector<float>& ratios = member.residualRatios;
    const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    const double distortion = std::sqrt(static_cast<double>(*middle));
    // A basis off the tone's frequency leaves part of the tone itself: such
    // a run (before the rate is known) does not tell the distortion.
    const double drift =
        std::fabs(member.line.Slope()) / kTwoPi * static_cast<double>(run.basis->BlockLength());
    const bool clean = drift < 0.003;
    if (clean) evidence.worstDistortion = std::max(evidence.worstDistortion, distortion);
    const double amplitude = member.amplitudeSum / static_cast<double>(member.blocks);
    const double hz =
        (run.basis->CyclesPerSample() + member.line.Slope() / kTwoPi) * mFormat.sampleRate;
    if (!mPlan.model && member.channel == mReference && std::fabs(hz / mSteadyHz - 1.0) > 1e-6)
        mSteadyHz = hz;
    return {member.channel, run.run, member.firstFit,        member.lastFit, amplitude, hz,
            distortion,     clean,   member.againstReference};
}

bool RunFits::IsIdentifyingTone(int channel, const Run& run) const {
    if (!mPlan.model) return true;  // the steady tone
    const auto& carried = mPlan.carries[static_cast<std::size_t>(channel)];
    const SequenceChannel& identity = mPlan.model->channels[static_cast<std::size_t>(*carried)];
    return identity.hz == run.hz && identity.amplitude == run.amplitude;
}

bool RunFits::Breaks(int c) const {
    if (!mPlan.model) return false;
    const auto& carried = mPlan.carries[static_cast<std::size_t>(c)];
    return carried && !mModelEdges[static_cast<std::size_t>(*carried)].empty();
}

}  // namespace barsandtone::lineup
