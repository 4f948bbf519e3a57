#include "Lineup/Sound/Measurement.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <deque>
#include <limits>
#include <map>
#include <numbers>

#include "Lineup/Sound/Loudness.h"
#include "Lineup/Sound/ToneFit.h"

namespace barsandtone::lineup {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Tones are measured this far inside their runs, clear of the edges, of the
// survey's error in placing them and of small delays.
constexpr double kRunGuardSeconds = 0.03;
// Edges are looked for this far either side of where the clock puts them.
constexpr double kEdgeReachSeconds = 0.05;
// Fit blocks: at least 20 ms and three periods of the tone.
constexpr double kBlockSeconds = 0.02;
constexpr double kBlockPeriods = 3.0;
// Full scale: the largest 16-bit code and anything above.
constexpr float kFullScale = 32767.0f / 32768.0f;
// A tone in phase with the cycle counts as upright or upside down when its
// phase at the cycle's start is this close to one or the other; farther off,
// the generator keeps no phase with the cycle and the reference counts as upright.
constexpr double kPhaseKept = 0.6;
// Below a sine's at -60 dBFS a channel is silent; where the model holds it
// silent it sounds only within 30 dB of the tone it carries.
constexpr double kQuietMeanSquare = 0.5e-6;
constexpr float kQuietPeak = 1e-3f;
constexpr double kSoundsBelowTone = 0.0316;
// Continuity is judged in frames of 2 ms, clear of the model's edges by the
// survey's error in placing them; a span shorter than 10 ms is no dropout.
constexpr double kFrameSeconds = 0.002;
constexpr double kContinuityGuardSeconds = 0.015;
constexpr double kShortestSpanSeconds = 0.010;
// A block holds its tone when the sine explains more of it than it leaves;
// beyond -40 dB of the tone what it leaves is distortion.
constexpr double kDistortionLimit = 0.01;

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

// Maps sequence time onto the recording: position = offset + rate · (sequence
// seconds · sample rate), fitted to the edges of the timing channels.
class CycleClock {
  public:
    CycleClock(double sampleRate, double cycleSeconds, double offset, double rate)
        : mFs(sampleRate), mCycle(cycleSeconds), mOffset(offset), mRate(rate), mPriorRate(rate) {}

    double At(double sequenceSeconds) const { return mOffset + mRate * sequenceSeconds * mFs; }
    double SequenceSecondsAt(double position) const { return (position - mOffset) / (mRate * mFs); }
    double CycleSamples() const { return mRate * mCycle * mFs; }
    double Rate() const { return mRate; }
    int64_t CycleAt(double position) const {
        return static_cast<int64_t>(std::floor((position - mOffset) / CycleSamples()));
    }
    int64_t Edges() const { return static_cast<int64_t>(mN); }
    // Whether the edges span enough time to measure the clock's rate.
    bool RateMeasured() const { return mN >= 3 && SpreadX() / mN > std::pow(0.5 * mFs, 2); }

    void AddEdge(double sequenceSeconds, double position) {
        const double x = sequenceSeconds * mFs;
        mN += 1;
        mSx += x;
        mSy += position;
        mSxx += x * x;
        mSxy += x * position;
        mRate = RateMeasured() ? (mSxy - mSx * mSy / mN) / SpreadX() : mPriorRate;
        mOffset = (mSy - mRate * mSx) / mN;
    }

  private:
    double SpreadX() const { return mSxx - mSx * mSx / mN; }

    double mFs, mCycle, mOffset, mRate, mPriorRate;
    double mN = 0, mSx = 0, mSy = 0, mSxx = 0, mSxy = 0;
};

// A tone's phase at a cycle's start, measured on one run, waiting until the
// clock has placed that start.
struct PendingPhase {
    int channel;
    double cyclesPerSample;
    int64_t cycle;
    int64_t begin;
    double intercept;  // phase against the fit's basis at `begin`
    double slope;      // radians a sample beyond the basis frequency
    double weight;
    double hz;  // the sequence's, the key its evidence is kept under
};

// Per file channel, what the runs and edges told.
struct ChannelEvidence {
    double amplitudeSum = 0.0;
    int64_t blocks = 0;
    // The runs' frequencies (cycles a sample), weighted by how well each run tells it.
    double cyclesWeighted = 0.0, cyclesWeight = 0.0;
    double cyclesPerSample = 0.0;                             // of the identifying tone's basis
    std::map<double, std::complex<double>> againstReference;  // by tone: sum of z · conj(z_ref)
    // By tone: sums of e^(i·(phase at the cycle's start + π/2)), as measured
    // and with the reference's offset in that cycle taken out.
    std::map<double, std::complex<double>> atCycleStart;
    std::map<double, std::complex<double>> atCycleStartAgainstReference;
    // The edges it showed: where they lay and where in the sequence, held
    // against the clock as it stands when asked, so that early edges are not
    // judged by an early clock.
    double edgePositionSum = 0.0, edgeSecondsSum = 0.0;
    int64_t residuals = 0;
    double offsetSum = 0.0;  // the fitted mean of the blocks that hold their tone
    int64_t offsets = 0;
    double worstDistortion = 0.0;  // of a run, as a ratio of RMS
    // Per run of the model (0 for the steady tone's seconds): the first level and frequency.
    std::map<int, ToneMeasure> firstOfRun;
    std::map<int, double> firstPhaseOfRun;  // against the reference, radians
};

double Weighted(const std::map<double, std::complex<double>>& sums, double& hz) {
    double best = 0.0;
    for (const auto& [tone, sum] : sums) {
        if (std::abs(sum) > best) {
            best = std::abs(sum);
            hz = tone;
        }
    }
    return best;
}

// The delay (samples) nearest `near` among those a phase difference allows,
// for the same polarity and for the opposite one; answers the delay and
// whether the polarity flips.
std::pair<double, bool> NearestDelay(double phase, double cyclesPerSample, double near) {
    const double period = 1.0 / cyclesPerSample;
    double bestDelay = 0.0;
    bool bestFlip = false;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const bool flip : {false, true}) {
        const double d0 =
            -WrapPhase(phase - (flip ? std::numbers::pi : 0.0)) / (kTwoPi * cyclesPerSample);
        const double d = d0 + std::round((near - d0) / period) * period;
        if (std::fabs(d - near) < bestDistance) {
            bestDistance = std::fabs(d - near);
            bestDelay = d;
            bestFlip = flip;
        }
    }
    return {bestDelay, bestFlip};
}

}  // namespace

class Measurement::Impl {
  public:
    Impl(StreamFormat format, MeasurementPlan plan)
        : mFormat(format),
          mPlan(std::move(plan)),
          mChannels(static_cast<std::size_t>(format.channelCount)),
          mEvidence(static_cast<std::size_t>(format.channelCount)),
          mBuffers(static_cast<std::size_t>(format.channelCount)),
          mClock(format.sampleRate, mPlan.model ? mPlan.model->cycleSeconds : 1.0, mPlan.cycleStart,
                 mPlan.speed) {
        if (mPlan.measureLoudness)
            mLoudness = std::make_unique<LoudnessMeter>(format, mPlan.channelNames);
        ChooseReference();
        mSpeed = mPlan.speed;
        mSteadyHz = mPlan.steadyHz;
        if (mPlan.model) {
            mNextCycle = mClock.CycleAt(0.0);
            for (std::size_t m = 0; m < mPlan.model->channels.size(); ++m)
                mModelEdges.push_back(EdgesOfChannel(*mPlan.model, static_cast<int>(m)));
        }
        mFrameLength = std::max<int64_t>(1, std::llround(kFrameSeconds * format.sampleRate));
        mFrameSums.assign(static_cast<std::size_t>(format.channelCount), 0.0);
        mFrameLinear.assign(static_cast<std::size_t>(format.channelCount), 0.0);
        mFrameFirstLoudOf.assign(static_cast<std::size_t>(format.channelCount), -1);
        mSpans.resize(static_cast<std::size_t>(format.channelCount));
    }

    // Long blocks are taken in pieces, so that the clock learns from each
    // cycle's edges before the next cycle is planned.
    void Add(std::span<const float> interleaved) {
        const auto channels = static_cast<std::size_t>(mFormat.channelCount);
        constexpr std::size_t kPiece = 8192;
        for (std::size_t at = 0; at < interleaved.size(); at += kPiece * channels) {
            AddPiece(interleaved.subspan(at, std::min(kPiece * channels, interleaved.size() - at)));
        }
    }

    void AddPiece(std::span<const float> interleaved) {
        const auto channels = static_cast<std::size_t>(mFormat.channelCount);
        const std::size_t frames = interleaved.size() / channels;
        if (frames == 0) return;
        const std::span<const float> clean = Deinterleave(interleaved, frames);
        if (mLoudness) mLoudness->Add(clean);
        const int64_t from = mSeen;
        const int64_t to = mSeen + static_cast<int64_t>(frames);
        if (mPlan.model) {
            const double reach = kEdgeReachSeconds * mFormat.sampleRate;
            while (mClock.At(static_cast<double>(mNextCycle) * mPlan.model->cycleSeconds) -
                       3.0 * reach <=
                   static_cast<double>(to)) {
                PlanCycle(mNextCycle++, from);
            }
        } else if (!mPlan.steadyChannels.empty()) {
            while (static_cast<double>(mNextCycle) * mFormat.sampleRate < static_cast<double>(to))
                StartSteadySecond(mNextCycle++, from);
        }
        Frames(from, to);
        for (RunTask& task : mRuns) Process(task, from, to);
        for (EdgeTask& task : mEdgeTasks) Process(task, from, to);
        std::erase_if(mRuns, [&](RunTask& task) {
            if (task.blockStart + task.basis->BlockLength() <= task.end) return false;
            Conclude(task);
            return true;
        });
        std::erase_if(mEdgeTasks, [&](EdgeTask& task) {
            if (task.filled < static_cast<int64_t>(task.samples.size())) return false;
            Conclude(task);
            return true;
        });
        mSeen = to;
        SettlePhases(false);
    }

    Measurements Finish() {
        for (RunTask& task : mRuns) Conclude(task);
        mRuns.clear();
        mEdgeTasks.clear();
        SettlePhases(true);
        for (int c = 0; c < mFormat.channelCount; ++c) CloseSpan(c);
        if (mStretchOpen) CloseStretch();
        Measurements result;
        result.frames = mSeen;
        result.channels = mChannels;
        Section(result);
        if (mPlan.model && mClock.RateMeasured()) result.cycleSamples = mClock.CycleSamples();
        if (mPlan.model && mClock.Edges() > 0) {
            const double cycle = mClock.CycleSamples();
            for (int64_t j = mClock.CycleAt(-0.5); j <= mClock.CycleAt(static_cast<double>(mSeen));
                 ++j) {
                const double start = mClock.At(static_cast<double>(j) * mPlan.model->cycleSeconds);
                // The clock places a cycle's start to a sample either way.
                const int64_t first = result.sectionStart.value_or(0);
                if (std::llround(start) < first - 1) continue;
                if (start + cycle <= static_cast<double>(mSeen) + 1.0)
                    result.firstCycleStart = std::max<int64_t>(first, std::llround(start));
                break;
            }
        }
        SolveTones(result);
        SolveDelays(result);
        if (mLoudness) result.loudness = mLoudness->Loudness();
        return result;
    }

  private:
    struct Member {
        int channel;
        double sumX = 0, sumCos = 0, sumSin = 0;
        std::complex<double> phasor;
        PhaseLine line;
        double amplitudeSum = 0.0;
        int64_t blocks = 0;
        double sumSquares = 0.0;
        // What each block that holds the tone leaves of it, as a ratio of mean squares.
        std::vector<float> residualRatios;
        int64_t firstFit = -1, lastFit = -1;    // where those blocks begin and end
        std::complex<double> againstReference;  // sum of phasor · conj(the reference's)
    };

    static Member MemberFor(int channel) {
        Member member{};
        member.channel = channel;
        return member;
    }

    struct RunTask {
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

    struct EdgeTask {
        int channel;
        bool onset;
        bool timing;
        double sequenceSeconds;
        double cyclesPerSample;
        int64_t begin;
        std::vector<float> samples;
        int64_t filled = 0;
    };

    void ChooseReference() {
        int bestChannel = -1;
        for (int c = 0; c < mFormat.channelCount; ++c) {
            const auto& carried = mPlan.carries[static_cast<std::size_t>(c)];
            if (carried && (bestChannel < 0 ||
                            *carried < *mPlan.carries[static_cast<std::size_t>(bestChannel)]))
                bestChannel = c;
        }
        if (!mPlan.model && !mPlan.steadyChannels.empty())
            bestChannel = mPlan.steadyChannels.front();
        mReference = bestChannel;
        if (mPlan.model && mReference >= 0) {
            const int modelChannel = *mPlan.carries[static_cast<std::size_t>(mReference)];
            mTimingFromReference = !EdgesOfChannel(*mPlan.model, modelChannel).empty();
        }
    }

    const ToneBasis& BasisFor(double hz) {
        const double cyclesPerSample = hz / (mFormat.sampleRate * mSpeed);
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
    void StartSteadySecond(int64_t second, int64_t now) {
        const double fs = mFormat.sampleRate;
        RunTask task{mPlan.steadyHz,  // the key its evidence is kept under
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
        task.blockStart = task.begin;
        for (const int c : mPlan.steadyChannels) {
            if (c == mReference) task.referenceMember = static_cast<int>(task.members.size());
            task.members.push_back(MemberFor(c));
        }
        mRuns.push_back(std::move(task));
    }

    void PlanCycle(int64_t cycle, int64_t now) {
        const SequenceModel& model = *mPlan.model;
        const double fs = mFormat.sampleRate;
        const double cycleAt = static_cast<double>(cycle) * model.cycleSeconds;
        const double guard = kRunGuardSeconds * fs;
        for (std::size_t r = 0; r < model.runs.size(); ++r) {
            const ToneRun& run = model.runs[r];
            RunTask task{run.hz,
                         run.amplitude,
                         run.inPhaseWithCycle,
                         cycle,
                         0,
                         0,
                         &BasisFor(run.hz),
                         0,
                         {},
                         -1,
                         static_cast<int>(r)};
            task.begin = std::max<int64_t>(
                now, static_cast<int64_t>(std::ceil(mClock.At(cycleAt + run.from) + guard)));
            task.end = static_cast<int64_t>(std::floor(mClock.At(cycleAt + run.to) - guard));
            // A run the line-up's end cuts short ends a guard before the silence,
            // as at its own end: a block across the cut would be half tone.
            if (mPlan.silentFromSample && task.begin < *mPlan.silentFromSample)
                task.end = std::min(
                    task.end, static_cast<int64_t>(std::floor(*mPlan.silentFromSample - guard)));
            task.blockStart = task.begin;
            if (task.begin + task.basis->BlockLength() > task.end) continue;
            for (int c = 0; c < mFormat.channelCount; ++c) {
                const auto& carried = mPlan.carries[static_cast<std::size_t>(c)];
                if (!carried || !((run.channels >> *carried) & 1u)) continue;
                if (c == mReference) task.referenceMember = static_cast<int>(task.members.size());
                task.members.push_back(MemberFor(c));
            }
            if (!task.members.empty()) mRuns.push_back(std::move(task));
        }
        const auto reach = static_cast<int64_t>(std::llround(kEdgeReachSeconds * fs));
        for (int c = 0; c < mFormat.channelCount; ++c) {
            const auto& carried = mPlan.carries[static_cast<std::size_t>(c)];
            if (!carried) continue;
            const ChannelEvidence& evidence = mEvidence[static_cast<std::size_t>(c)];
            const double drift = Drift(evidence);
            for (const ChannelEdge& edge : EdgesOfChannel(model, *carried)) {
                const double at = cycleAt + edge.at;
                const int64_t begin = std::llround(mClock.At(at) + drift) - reach;
                if (begin < now) continue;
                const ToneRun& run = model.runs[static_cast<std::size_t>(edge.toneRun)];
                const bool timing = mTimingFromReference ? c == mReference : true;
                mEdgeTasks.push_back({c, edge.onset, timing, at, run.hz / (fs * mSpeed), begin,
                                      std::vector<float>(static_cast<std::size_t>(2 * reach)), 0});
            }
        }
    }

    // Splits the block into its channels, counting full-scale samples; a sample
    // that is no number counts as clipped and is taken as 0. Answers the block
    // as the loudness meter may see it.
    std::span<const float> Deinterleave(std::span<const float> interleaved, std::size_t frames) {
        const auto channels = static_cast<std::size_t>(mFormat.channelCount);
        bool anyNotNumber = false;
        for (std::size_t c = 0; c < channels; ++c) {
            std::vector<float>& buffer = mBuffers[c];
            buffer.resize(frames);
            ChannelMeasure& channel = mChannels[c];
            float peak = channel.peak;
            int64_t clipped = 0;
            for (std::size_t i = 0; i < frames; ++i) {
                const float x = interleaved[i * channels + c];
                const float magnitude = std::fabs(x);
                const bool number = magnitude <= std::numeric_limits<float>::max();
                clipped += !number || magnitude >= kFullScale;
                anyNotNumber |= !number;
                buffer[i] = number ? x : 0.0f;
                peak = std::max(peak, number ? magnitude : 0.0f);
            }
            channel.peak = peak;
            channel.clipped += clipped;
        }
        if (!anyNotNumber) return interleaved.first(frames * channels);
        mClean.resize(frames * channels);
        for (std::size_t c = 0; c < channels; ++c) {
            for (std::size_t i = 0; i < frames; ++i) mClean[i * channels + c] = mBuffers[c][i];
        }
        return mClean;
    }

    void Process(RunTask& task, int64_t from, int64_t to) {
        const int64_t length = task.basis->BlockLength();
        const std::span<const float> cosines = task.basis->Cosines();
        const std::span<const float> sines = task.basis->Sines();
        const std::span<const float> weights = task.basis->Weights();
        while (task.blockStart + length <= task.end) {
            const int64_t pieceFrom = std::max(from, task.blockStart);
            const int64_t pieceTo = std::min(to, task.blockStart + length);
            if (pieceFrom >= pieceTo) {
                if (pieceFrom >= to) break;
                // The block began before this pass reached it: start at the next one.
                task.blockStart += length;
                continue;
            }
            for (Member& member : task.members) {
                const std::vector<float>& buffer =
                    mBuffers[static_cast<std::size_t>(member.channel)];
                double sx = 0, sc = 0, ss = 0, sq = 0;
                for (int64_t n = pieceFrom; n < pieceTo; ++n) {
                    const double x = buffer[static_cast<std::size_t>(n - from)];
                    const auto j = static_cast<std::size_t>(n - task.blockStart);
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
            if (pieceTo < task.blockStart + length) break;
            CloseBlock(task);
            task.blockStart += length;
        }
    }

    void CloseBlock(RunTask& task) {
        const ToneBasis& basis = *task.basis;
        const auto start = static_cast<double>(task.blockStart);
        const double x = start - static_cast<double>(task.begin) +
                         0.5 * static_cast<double>(basis.BlockLength() - 1);
        const double basisPhase = PhaseAt(start, basis.CyclesPerSample());
        for (Member& member : task.members) {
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
            if (member.firstFit < 0) member.firstFit = task.blockStart;
            member.lastFit = task.blockStart + basis.BlockLength();
            ChannelEvidence& evidence = mEvidence[static_cast<std::size_t>(member.channel)];
            evidence.offsetSum += fit.offset;
            ++evidence.offsets;
            member.line.Add(x, WrapPhase(std::arg(member.phasor) - basisPhase));
        }
        if (task.referenceMember < 0) return;
        const std::complex<double> reference =
            task.members[static_cast<std::size_t>(task.referenceMember)].phasor;
        if (reference == 0.0) return;
        for (Member& member : task.members) {
            if (member.channel == mReference || member.phasor == 0.0) continue;
            mEvidence[static_cast<std::size_t>(member.channel)].againstReference[task.hz] +=
                member.phasor * std::conj(reference);
            member.againstReference += member.phasor * std::conj(reference);
        }
    }

    void Conclude(RunTask& task) {
        for (Member& member : task.members) {
            if (member.blocks == 0) continue;
            ChannelEvidence& evidence = mEvidence[static_cast<std::size_t>(member.channel)];
            if (member.blocks >= 3) Judge(task, member, evidence);
            if (IsIdentifyingTone(member.channel, task)) {
                // A fit block a little off the tone's frequency sees it slightly weaker.
                const double slope = member.blocks >= 3 ? member.line.Slope() : 0.0;
                const auto b = static_cast<double>(task.basis->BlockLength());
                const double loss = 1.0 - slope * slope * (b * b - 1.0) / 24.0;
                evidence.amplitudeSum += member.amplitudeSum / loss;
                evidence.blocks += member.blocks;
                evidence.cyclesPerSample = task.basis->CyclesPerSample();
                if (member.blocks >= 3) {
                    evidence.cyclesWeighted +=
                        (task.basis->CyclesPerSample() + slope / kTwoPi) * member.line.Spread();
                    evidence.cyclesWeight += member.line.Spread();
                }
            }
            if (task.inPhaseWithCycle && mPlan.model) {
                mPending.push_back({member.channel, task.basis->CyclesPerSample(), task.cycle,
                                    task.begin, member.line.Intercept(), member.line.Slope(),
                                    static_cast<double>(member.blocks), task.hz});
            }
        }
    }

    bool IsIdentifyingTone(int channel, const RunTask& task) const {
        if (!mPlan.model) return true;  // the steady tone
        const auto& carried = mPlan.carries[static_cast<std::size_t>(channel)];
        const SequenceChannel& identity = mPlan.model->channels[static_cast<std::size_t>(*carried)];
        return identity.hz == task.hz && identity.amplitude == task.amplitude;
    }

    void Process(EdgeTask& task, int64_t from, int64_t to) {
        const int64_t size = static_cast<int64_t>(task.samples.size());
        const int64_t first = std::max(from, task.begin + task.filled);
        const int64_t last = std::min(to, task.begin + size);
        if (first >= last) return;
        if (first != task.begin + task.filled) {  // a gap: the window can no longer fill
            task.filled = size;
            task.samples.clear();
            return;
        }
        const std::vector<float>& buffer = mBuffers[static_cast<std::size_t>(task.channel)];
        std::copy(buffer.begin() + (first - from), buffer.begin() + (last - from),
                  task.samples.begin() + (first - task.begin));
        task.filled = last - task.begin;
    }

    void Conclude(EdgeTask& task) {
        if (task.samples.empty()) return;
        const std::optional<int64_t> at =
            LocateEdge(task.samples, task.cyclesPerSample, task.onset);
        if (!at) return;
        const double position = static_cast<double>(task.begin + *at);
        const double limit = 0.5 * kEdgeReachSeconds * mFormat.sampleRate;
        // An edge far from where the clock puts it is no edge of the line-up (programme, a
        // dropout).
        if (mClock.Edges() > 0 && std::fabs(position - mClock.At(task.sequenceSeconds)) > limit)
            return;
        const bool afterLineup =
            mPlan.silentFromSample && position > static_cast<double>(*mPlan.silentFromSample);
        if (task.timing && !afterLineup) {
            mClock.AddEdge(task.sequenceSeconds, position);
            // Later runs are fitted at the rate the edges show, once it differs
            // by more than the fit can bear.
            if (mClock.RateMeasured() && std::fabs(mClock.Rate() / mSpeed - 1.0) > 1e-5)
                mSpeed = mClock.Rate();
        }
        if (mClock.Edges() == 0) return;
        const double residual = position - mClock.At(task.sequenceSeconds);
        if (std::fabs(residual) > limit) return;
        ChannelEvidence& evidence = mEvidence[static_cast<std::size_t>(task.channel)];
        evidence.edgePositionSum += position;
        evidence.edgeSecondsSum += task.sequenceSeconds;
        ++evidence.residuals;
    }

    // Places the phases of runs whose cycle the clock has placed by now: every
    // edge of that cycle is in, or the recording has ended. A cycle at a time:
    // the clock may place a cycle's start a sample off, which moves every
    // channel's phase alike, so each is held against the reference's in the
    // same cycle.
    void SettlePhases(bool all) {
        if (!mPlan.model) return;
        const double reach = kEdgeReachSeconds * mFormat.sampleRate;
        while (!mPending.empty()) {
            const int64_t cycle = mPending.front().cycle;
            const double cycleEnd =
                mClock.At(static_cast<double>(cycle + 1) * mPlan.model->cycleSeconds);
            if (!all &&
                (mClock.Edges() == 0 || cycleEnd + 2.0 * reach > static_cast<double>(mSeen)))
                break;
            std::vector<PendingPhase> settled;
            std::erase_if(mPending, [&](const PendingPhase& p) {
                if (p.cycle != cycle) return false;
                settled.push_back(p);
                return true;
            });
            if (mClock.Edges() > 0) SettleCycle(settled);
        }
    }

    void SettleCycle(const std::vector<PendingPhase>& records) {
        const double start =
            mClock.At(static_cast<double>(records.front().cycle) * mPlan.model->cycleSeconds);
        std::vector<double> phases;
        std::map<double, std::complex<double>> reference;  // by cycles a sample
        for (const PendingPhase& p : records) {
            const double phase = PhaseAt(start, p.cyclesPerSample) + p.intercept +
                                 p.slope * (start - static_cast<double>(p.begin));
            phases.push_back(WrapPhase(phase + 0.5 * std::numbers::pi));
            if (p.channel == mReference)
                reference[p.cyclesPerSample] += p.weight * std::polar(1.0, phases.back());
        }
        double referenceCycles = 0.0;
        const bool referenced = Weighted(reference, referenceCycles) > 0.0;
        const double referenceOffset =
            referenced
                ? NearestDelay(std::arg(reference.at(referenceCycles)), referenceCycles, 0.0).first
                : 0.0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const PendingPhase& p = records[i];
            const double hz = p.hz;
            ChannelEvidence& evidence = mEvidence[static_cast<std::size_t>(p.channel)];
            evidence.atCycleStart[hz] += p.weight * std::polar(1.0, phases[i]);
            if (referenced && p.channel != mReference) {
                evidence.atCycleStartAgainstReference[hz] +=
                    p.weight *
                    std::polar(1.0, phases[i] + kTwoPi * p.cyclesPerSample * referenceOffset);
            }
        }
    }

    enum class Expect { kNothing, kSound, kSilence };

    // What the model has a channel do at a position, and the peak of the tone
    // it sounds there or would sound.
    Expect Expected(int c, double position, double& amplitude) const {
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
        const ChannelEvidence& e = mEvidence[static_cast<std::size_t>(c)];
        const double drift = Drift(e);
        const double cycle = model.cycleSeconds;
        double t = std::fmod(mClock.SequenceSecondsAt(position - drift), cycle);
        if (t < 0.0) t += cycle;
        // Until edges have measured the clock's rate, it may be some ms off.
        const double guard = kContinuityGuardSeconds * (mClock.RateMeasured() ? 1.0 : 3.0);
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

    // Frames of every channel: continuity against the model, and the
    // stretches of sound that the line-up section is made of.
    void Frames(int64_t from, int64_t to) {
        const auto channels = static_cast<std::size_t>(mFormat.channelCount);
        int64_t n = from;
        while (n < to) {
            const int64_t frameEnd = (n / mFrameLength + 1) * mFrameLength;
            const int64_t stop = std::min(frameEnd, to);
            for (std::size_t c = 0; c < channels; ++c) {
                const float* x = mBuffers[c].data() + (n - from);
                // Held against its DC offset, as far as the fits have seen it.
                const ChannelEvidence& e = mEvidence[c];
                const auto offset = static_cast<float>(
                    e.offsets ? e.offsetSum / static_cast<double>(e.offsets) : 0.0);
                double sum = 0.0, linear = 0.0;
                int64_t first = -1, last = -1;
                for (int64_t k = n; k < stop; ++k, ++x) {
                    sum += static_cast<double>(*x) * *x;
                    linear += *x;
                    if (std::fabs(*x - offset) > kQuietPeak) {
                        if (first < 0) first = k;
                        last = k;
                    }
                }
                mFrameSums[c] += sum;
                mFrameLinear[c] += linear;
                if (first >= 0 && mFrameFirstLoudOf[c] < 0) mFrameFirstLoudOf[c] = first;
                if (first >= 0) {
                    if (mFrameFirstLoud < 0 || first < mFrameFirstLoud) mFrameFirstLoud = first;
                    mLastLoud = std::max(mLastLoud, last);
                }
            }
            n = stop;
            if (n == frameEnd) CloseFrame(frameEnd - mFrameLength);
        }
    }

    void CloseFrame(int64_t start) {
        const int64_t end = start + mFrameLength;
        const double centre = static_cast<double>(start) + 0.5 * static_cast<double>(mFrameLength);
        bool allQuiet = true;
        for (int c = 0; c < mFormat.channelCount; ++c) {
            double& sum = mFrameSums[static_cast<std::size_t>(c)];
            double& linear = mFrameLinear[static_cast<std::size_t>(c)];
            // Around the channel's DC offset, not the frame's mean: 2 ms near
            // a low tone's peak barely moves.
            const ChannelEvidence& e = mEvidence[static_cast<std::size_t>(c)];
            const double offset = e.offsets ? e.offsetSum / static_cast<double>(e.offsets) : 0.0;
            const double mean = linear / static_cast<double>(mFrameLength);
            const double meanSquare = std::max(0.0, sum / static_cast<double>(mFrameLength) -
                                                        2.0 * offset * mean + offset * offset);
            sum = linear = 0.0;
            const bool quiet = meanSquare < kQuietMeanSquare;
            allQuiet = allQuiet && quiet;
            double amplitude = 0.0;
            const Expect expect = Expected(c, centre, amplitude);
            const double loud = amplitude * kSoundsBelowTone;
            if (expect == Expect::kSound && quiet) {
                Bad(c, Finding::What::kSilent, start, end);
            } else if (expect == Expect::kSilence && meanSquare > 0.5 * loud * loud) {
                // From its first sound, to the sample.
                const int64_t first = mFrameFirstLoudOf[static_cast<std::size_t>(c)];
                Bad(c, Finding::What::kSounds, first >= 0 ? first : start, end);
            } else if (expect == Expect::kSound) {
                CloseSpan(c);
            }
        }
        if (allQuiet) {
            if (mStretchOpen) CloseStretch();
        } else if (!mStretchOpen) {
            mStretchOpen = true;
            // A sine that starts at phase 0 is still below the floor at its first sample.
            mStretchStart =
                mFrameFirstLoud >= 0 ? std::max<int64_t>(0, mFrameFirstLoud - 1) : start;
        }
        mFrameFirstLoud = -1;
        std::fill(mFrameFirstLoudOf.begin(), mFrameFirstLoudOf.end(), -1);
    }

    struct Span {
        bool open = false;
        Finding::What what = Finding::What::kSilent;
        int64_t from = 0, to = 0, bad = 0;
    };

    void Bad(int c, Finding::What what, int64_t from, int64_t to) {
        Span& span = mSpans[static_cast<std::size_t>(c)];
        if (!span.open || span.what != what) {
            CloseSpan(c);
            span = {true, what, from, to, 0};
        }
        span.to = to;
        span.bad += to - from;
    }

    void CloseSpan(int c) {
        Span& span = mSpans[static_cast<std::size_t>(c)];
        if (span.open && static_cast<double>(span.bad + mFrameLength) >=
                             kShortestSpanSeconds * mFormat.sampleRate)
            Emit({span.what, c, span.from, span.to});
        span.open = false;
    }

    // Keeps a finding, joined to the last like one of its channel when no more
    // than a cycle (a second for the steady tone) lies between them.
    void Emit(const Finding& finding) {
        const double cycle =
            (mPlan.model ? mPlan.model->cycleSeconds * mPlan.speed : 1.0) * mFormat.sampleRate;
        const auto gap = static_cast<int64_t>(1.05 * cycle);
        const std::size_t look = std::min<std::size_t>(mFindings.size(), 16);
        for (std::size_t i = mFindings.size(); i-- > mFindings.size() - look;) {
            Finding& last = mFindings[i];
            if (last.channel != finding.channel || last.what != finding.what) continue;
            if (finding.from - last.to > gap) break;
            last.to = std::max(last.to, finding.to);
            last.seen = finding.what == Finding::What::kDistorted
                            ? std::max(last.seen, finding.seen)
                            : last.seen;
            return;
        }
        if (mFindings.size() < kMostFindings) {
            mFindings.push_back(finding);
        } else {
            ++mFindingsLeftOut;
        }
    }

    void CloseStretch() {
        const int64_t end = mLastLoud + 1;
        if (mStretchStart == mEvidenceStretch) mEvidenceStretchEnd = end;
        mStretches.push_back({mStretchStart, end});
        if (mStretches.size() > 64) mStretches.pop_front();
        mStretchOpen = false;
    }

    int64_t StretchContaining(int64_t position) const {
        if (mStretchOpen && position >= mStretchStart) return mStretchStart;
        for (auto at = mStretches.rbegin(); at != mStretches.rend(); ++at) {
            if (at->first <= position) return at->first;
        }
        return position;
    }

    // A run that held its tone: the section reaches from the sound it lies in.
    void Evidence(int64_t from, int64_t to) {
        // The steady tone's blocks lie on the file's grid, not the tone's: one
        // may begin in the silence before the sound it holds.
        from = std::max(from, std::min(StretchContaining(to - 1), to - 1));
        mEvidenceStart = std::min(mEvidenceStart, from);
        const int64_t first = StretchContaining(from);
        if (!mSectionStart || first < *mSectionStart) mSectionStart = first;
        if (to <= mEvidenceEnd) return;
        mEvidenceEnd = to;
        mEvidenceStretch = StretchContaining(to - 1);
        mEvidenceStretchEnd = -1;
        if (!(mStretchOpen && mEvidenceStretch == mStretchStart)) {
            for (const auto& [start, end] : mStretches) {
                if (start == mEvidenceStretch) mEvidenceStretchEnd = end;
            }
        }
    }

    // What a run tells once all of it is in: that the line-up sounds there,
    // how clean its tone is, and whether it moved from the first cycle.
    void Judge(const RunTask& task, Member& member, ChannelEvidence& evidence) {
        Evidence(member.firstFit, member.lastFit);
        const int c = member.channel;
        // The run's median block: a click, or a block that straddles a dropout's
        // end, is not the tone's distortion.
        std::vector<float>& ratios = member.residualRatios;
        const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
        std::nth_element(ratios.begin(), middle, ratios.end());
        const double distortion = std::sqrt(static_cast<double>(*middle));
        // A basis off the tone's frequency leaves part of the tone itself: such
        // a run (before the rate is known) does not tell the distortion.
        const double drift = std::fabs(member.line.Slope()) / kTwoPi *
                             static_cast<double>(task.basis->BlockLength());
        const bool clean = drift < 0.003;
        if (clean) evidence.worstDistortion = std::max(evidence.worstDistortion, distortion);
        if (clean && distortion > kDistortionLimit) {
            Emit({Finding::What::kDistorted, c, member.firstFit, member.lastFit,
                  20.0 * std::log10(distortion)});
        }
        const double amplitude = member.amplitudeSum / static_cast<double>(member.blocks);
        const double hz =
            (task.basis->CyclesPerSample() + member.line.Slope() / kTwoPi) * mFormat.sampleRate;
        if (!mPlan.model && c == mReference && std::fabs(hz / mSteadyHz - 1.0) > 1e-6)
            mSteadyHz = hz;
        // Turned over against the reference since the first cycle.
        if (std::abs(member.againstReference) > 0.0) {
            const double phase = std::arg(member.againstReference);
            const auto [before, isNew] = evidence.firstPhaseOfRun.try_emplace(task.run, phase);
            const double moved = std::fabs(WrapPhase(phase - before->second));
            if (!isNew && moved > 0.5 * std::numbers::pi) {
                Emit({Finding::What::kPolarity, c, member.firstFit, member.lastFit,
                      moved * 180.0 / std::numbers::pi});
            }
        }
        const auto [first, isFirst] =
            evidence.firstOfRun.try_emplace(task.run, ToneMeasure{amplitude, hz});
        if (isFirst) return;
        const double levelChange = 20.0 * std::log10(amplitude / first->second.amplitude);
        if (std::fabs(levelChange) > mPlan.levelToleranceDb) {
            Emit({Finding::What::kLevel, c, member.firstFit, member.lastFit,
                  20.0 * std::log10(amplitude), 20.0 * std::log10(first->second.amplitude)});
        }
        if (std::fabs(hz / first->second.hz - 1.0) > 0.001) {
            Emit({Finding::What::kFrequency, c, member.firstFit, member.lastFit, hz,
                  first->second.hz});
        }
    }

    void Section(Measurements& result) {
        result.findings = mFindings;
        result.findingsLeftOut = mFindingsLeftOut;
        if (!mSectionStart) return;
        int64_t end = mEvidenceStretchEnd >= 0 ? mEvidenceStretchEnd : mLastLoud + 1;
        // Sound that goes on past the line-up's last tone without a break is
        // something else (programme): the section ends soon after that tone.
        int64_t longestBlock = 0;
        for (const auto& basis : mBases)
            longestBlock = std::max(longestBlock, basis->BlockLength());
        const int64_t reach =
            std::llround((kRunGuardSeconds + kFrameSeconds * 5) * mFormat.sampleRate) +
            2 * longestBlock;
        end = std::min(end, mEvidenceEnd + reach);
        // Where, after the last tone, a channel sounds that the line-up holds
        // silent, something else has begun.
        for (const Finding& f : mFindings) {
            if (f.what == Finding::What::kSounds && f.from >= mEvidenceEnd - longestBlock)
                end = std::min(end, f.from);
        }
        // Likewise sound that leads into its first tone without a break (a slate).
        result.sectionStart = std::max(*mSectionStart, mEvidenceStart - reach);
        result.sectionEnd = std::clamp(end, *result.sectionStart, mSeen);
    }

    void SolveTones(Measurements& result) const {
        for (int c = 0; c < mFormat.channelCount; ++c) {
            const ChannelEvidence& e = mEvidence[static_cast<std::size_t>(c)];
            if (e.blocks == 0) continue;
            const double cycles =
                e.cyclesWeight > 0.0 ? e.cyclesWeighted / e.cyclesWeight : e.cyclesPerSample;
            const double amplitude = e.amplitudeSum / static_cast<double>(e.blocks);
            const double hz = cycles * mFormat.sampleRate;
            ChannelMeasure& channel = result.channels[static_cast<std::size_t>(c)];
            channel.tone = ToneMeasure{amplitude, hz};
            if (e.offsets) channel.offset = e.offsetSum / static_cast<double>(e.offsets);
            channel.thdPlusNoise = e.worstDistortion;
        }
    }

    // Delay and polarity against the reference: from the phase of a tone both
    // sound at once, else from tones in phase with the cycle, the ambiguity of
    // whole periods settled by the edges.
    void SolveDelays(Measurements& result) const {
        if (mReference < 0) return;
        const ChannelEvidence& ref = mEvidence[static_cast<std::size_t>(mReference)];
        const double refResidual = Drift(ref);
        double refHz = 0.0;
        Polarity refPolarity = Polarity::kNormal;
        bool refPhaseKept = false;
        if (Weighted(ref.atCycleStart, refHz) > 0.0) {
            const double v = std::arg(ref.atCycleStart.at(refHz));
            const bool flip =
                NearestDelay(v, refHz / (mFormat.sampleRate * mSpeed), refResidual).second;
            const double off = std::fabs(WrapPhase(v - (flip ? std::numbers::pi : 0.0)));
            if (off < kPhaseKept) {
                refPhaseKept = true;
                refPolarity = flip ? Polarity::kInverted : Polarity::kNormal;
            }
        }
        ChannelMeasure& refMeasure = result.channels[static_cast<std::size_t>(mReference)];
        if (Breaks(mReference)) {
            refMeasure.delay = 0.0;
            refMeasure.polarity = refPolarity;
        } else {
            refMeasure.phaseDegrees = 0.0;
        }
        for (int c = 0; c < mFormat.channelCount; ++c) {
            if (c == mReference || !result.channels[static_cast<std::size_t>(c)].tone) continue;
            const ChannelEvidence& e = mEvidence[static_cast<std::size_t>(c)];
            const double coarse = e.residuals ? Drift(e) - refResidual : 0.0;
            ChannelMeasure& measure = result.channels[static_cast<std::size_t>(c)];
            double hz = 0.0;
            // Without an edge of its own, a channel's offset is known only
            // modulo its tone's period: a phase, not a delay or a polarity.
            if (!Breaks(c)) {
                if (Weighted(e.againstReference, hz) > 0.0) {
                    measure.phaseDegrees =
                        std::arg(e.againstReference.at(hz)) * 180.0 / std::numbers::pi;
                } else if (refPhaseKept && Weighted(e.atCycleStartAgainstReference, hz) > 0.0) {
                    measure.phaseDegrees =
                        std::arg(e.atCycleStartAgainstReference.at(hz)) * 180.0 / std::numbers::pi;
                }
                continue;
            }
            if (Weighted(e.againstReference, hz) > 0.0) {
                const auto [delay, flip] = NearestDelay(std::arg(e.againstReference.at(hz)),
                                                        hz / (mFormat.sampleRate * mSpeed), coarse);
                measure.delay = delay;
                measure.polarity = flip != (refPolarity == Polarity::kInverted)
                                       ? Polarity::kInverted
                                       : Polarity::kNormal;
            } else if (refPhaseKept && Weighted(e.atCycleStartAgainstReference, hz) > 0.0) {
                const auto [delay, flip] =
                    NearestDelay(std::arg(e.atCycleStartAgainstReference.at(hz)),
                                 hz / (mFormat.sampleRate * mSpeed), coarse);
                measure.delay = delay;
                measure.polarity = flip ? Polarity::kInverted : Polarity::kNormal;
            } else if (e.residuals) {
                measure.delay = coarse;
                measure.delayFromEdgesOnly = true;
            }
        }
    }

    // How late a channel's edges lie against the clock, on average.
    double Drift(const ChannelEvidence& e) const {
        if (e.residuals == 0) return 0.0;
        const auto n = static_cast<double>(e.residuals);
        return e.edgePositionSum / n - mClock.At(e.edgeSecondsSum / n);
    }

    // Whether the channel's tone turns on or off in the model: an edge that
    // measures its delay, whatever the tone's period.
    bool Breaks(int c) const {
        if (!mPlan.model) return false;
        const auto& carried = mPlan.carries[static_cast<std::size_t>(c)];
        return carried && !mModelEdges[static_cast<std::size_t>(*carried)].empty();
    }

    StreamFormat mFormat;
    MeasurementPlan mPlan;
    std::vector<ChannelMeasure> mChannels;
    std::vector<ChannelEvidence> mEvidence;
    std::vector<std::vector<float>> mBuffers;
    std::vector<float> mClean;
    CycleClock mClock;
    std::unique_ptr<LoudnessMeter> mLoudness;
    int mReference = -1;
    double mSpeed = 1.0;     // recording seconds a sequence second, as the fits take it
    double mSteadyHz = 0.0;  // the steady tone's frequency, as the fits take it
    bool mTimingFromReference = false;
    int64_t mSeen = 0;
    int64_t mNextCycle = 0;
    std::vector<std::unique_ptr<ToneBasis>> mBases;
    std::vector<RunTask> mRuns;
    std::vector<EdgeTask> mEdgeTasks;
    std::deque<PendingPhase> mPending;
    std::vector<std::vector<ChannelEdge>> mModelEdges;  // per model channel
    int64_t mFrameLength = 1;
    std::vector<double> mFrameSums, mFrameLinear;
    std::vector<int64_t> mFrameFirstLoudOf;  // per channel, its first loud sample in the frame
    int64_t mFrameFirstLoud = -1;
    int64_t mLastLoud = -1;
    std::vector<Span> mSpans;
    std::vector<Finding> mFindings;
    int64_t mFindingsLeftOut = 0;
    bool mStretchOpen = false;
    int64_t mStretchStart = 0;
    std::deque<std::pair<int64_t, int64_t>> mStretches;  // the last closed ones
    std::optional<int64_t> mSectionStart;
    int64_t mEvidenceEnd = 0, mEvidenceStretch = -1, mEvidenceStretchEnd = -1;
    int64_t mEvidenceStart = std::numeric_limits<int64_t>::max();
};

Measurement::Measurement(StreamFormat format, MeasurementPlan plan)
    : mImpl(std::make_unique<Impl>(format, std::move(plan))) {}
Measurement::~Measurement() = default;
void Measurement::Add(std::span<const float> interleaved) {
    mImpl->Add(interleaved);
}
Measurements Measurement::Finish() {
    return mImpl->Finish();
}

}  // namespace barsandtone::lineup
