#include "Lineup/Sound/Measurement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Lineup/Sound/Continuity.h"
#include "Lineup/Sound/RunFits.h"
#include "Lineup/Sound/SectionStretch.h"
#include "Lineup/Sound/SoundFrames.h"

namespace barsandtone::lineup {
namespace {

// Full scale: the largest 16-bit code and anything above.
constexpr float kFullScale = 32767.0f / 32768.0f;

}  // namespace

// Hands every block to each job in turn: the frames of sound to continuity
// and to the section's stretches, then the samples to the fits, whose ended
// runs go to both again. The fits' offsets and clock as they stand before the
// block are what the frames are judged by.
class Measurement::Impl {
  public:
    Impl(StreamFormat format, MeasurementPlan plan)
        : mFormat(format),
          mModel(plan.model),
          mChannels(static_cast<std::size_t>(format.channelCount)),
          mBuffers(static_cast<std::size_t>(format.channelCount)),
          mFrames(format.channelCount, format.sampleRate),
          mContinuity(format, plan, mFrames.Length()),
          mStretch(format.sampleRate) {
        mFits = std::make_unique<RunFits>(format, std::move(plan));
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

    Measurements Finish() {
        Judge(mFits->Finish());
        mContinuity.Finish();
        Measurements result;
        result.frames = mSeen;
        result.channels = mChannels;
        result.findings = mContinuity.Findings();
        result.findingsLeftOut = mContinuity.FindingsLeftOut();
        if (const std::optional<SectionBounds> section = mStretch.Finish(
                mFrames.LastLoud(), result.findings, mFits->LongestBlock(), mSeen)) {
            result.sectionStart = section->start;
            result.sectionEnd = section->end;
        }
        const CycleClock& clock = mFits->Clock();
        if (mModel && clock.RateMeasured()) result.cycleSamples = clock.CycleSamples();
        if (mModel)
            result.firstCycleStart =
                FirstWholeCycle(clock, mModel->cycleSeconds, result.sectionStart, mSeen);
        mFits->SolveTones(result.channels);
        mFits->Solver().Solve(mFits->Timing(), result.channels);
        return result;
    }

  private:
    void AddPiece(std::span<const float> interleaved) {
        const auto channels = static_cast<std::size_t>(mFormat.channelCount);
        const std::size_t frames = interleaved.size() / channels;
        if (frames == 0) return;
        Deinterleave(interleaved, frames);
        const int64_t from = mSeen;
        const int64_t to = mSeen + static_cast<int64_t>(frames);
        mFrames.Add(mBuffers, from, to, mFits->Offsets(), [&](const SoundFrame& frame) {
            mContinuity.Frame(frame, *mFits);
            mStretch.Frame(frame);
        });
        Judge(mFits->Add(mBuffers, from, to));
        mSeen = to;
    }

    // Runs that held their tone: the section reaches from the sound each
    // lies in, and each is held against its first.
    void Judge(const std::vector<FittedRun>& runs) {
        for (const FittedRun& run : runs) {
            mStretch.Evidence(run.from, run.to);
            mContinuity.Judge(run);
        }
    }

    // Splits the block into its channels, counting full-scale samples; a sample
    // that is no number counts as clipped and is taken as 0.
    void Deinterleave(std::span<const float> interleaved, std::size_t frames) {
        const auto channels = static_cast<std::size_t>(mFormat.channelCount);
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
                buffer[i] = number ? x : 0.0f;
                peak = std::max(peak, number ? magnitude : 0.0f);
            }
            channel.peak = peak;
            channel.clipped += clipped;
        }
    }

    StreamFormat mFormat;
    const SequenceModel* mModel;
    std::vector<ChannelMeasure> mChannels;  // peaks and clipped samples
    std::vector<std::vector<float>> mBuffers;
    std::unique_ptr<RunFits> mFits;
    SoundFrames mFrames;
    Continuity mContinuity;
    SectionStretch mStretch;
    int64_t mSeen = 0;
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
