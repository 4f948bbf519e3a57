/*
 * Measures audio in hops of 10 ms: for each channel and hop, the mean square and the frequency of
 * a dominant tone, if there is one. Add splits a block by channel, and AddChannelSamples keeps a
 * running sum and a ring of recent samples per channel; both carry over between calls, so a block
 * may end anywhere within a hop. Once a ring holds the window centred on a hop, AnalyseWindow
 * transforms it in the one Spectrum that the channels share. Blocks must come in stream order, and
 * Finish comes last, because it moves the results out.
 */
#include "Survey.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lineup {
namespace {

// Frames of 10 ms place every edge of the sequences' 50 ms grid; spectra of
// about 40 ms hold three periods of the lowest tone (80 Hz), enough to tell
// it within a per cent.
constexpr double kHopSeconds = 0.01;
constexpr double kWindowSeconds = 0.04;
// A tone dominates when the bins around the spectrum's peak hold this share of
// its energy.
constexpr double kToneShare = 0.6;
constexpr int kPeakHalfWidth = 3;

// Doubles from 64, so smaller requests still get 64: at 48 kHz the 1920 samples of 40 ms become
// 2048.
int64_t PowerOfTwoAtLeast(double n) {
    int64_t p = 64;
    while (static_cast<double>(p) < n) p *= 2;
    return p;
}

}  // namespace

struct Survey::Spectrum {
    explicit Spectrum(int64_t n)
        : size(n),
          input(fftwf_alloc_real(static_cast<std::size_t>(n))),
          output(fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1))),
          plan(fftwf_plan_dft_r2c_1d(static_cast<int>(n), input, output, FFTW_ESTIMATE)),
          window(static_cast<std::size_t>(n)),
          power(static_cast<std::size_t>(n / 2 + 1)) {
        // A Hann window over n rather than n - 1 points: it is 0 at i = 0 and 1 at i = n / 2.
        for (int64_t i = 0; i < n; ++i) {
            window[i] = static_cast<float>(
                0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n));
        }
    }
    ~Spectrum() {
        fftwf_destroy_plan(plan);
        fftwf_free(output);
        fftwf_free(input);
    }
    // The plan and both buffers are raw FFTW resources freed in the destructor, so a copy would
    // free them twice.
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    int64_t size;
    // The plan is bound to these two buffers when it is made, so they must be declared before it
    // and stay in place as long as it lives.
    float* input;
    fftwf_complex* output;
    fftwf_plan plan;
    std::vector<float> window;
    std::vector<double> power;
};

Survey::Survey(StreamFormat format, double seconds)
    : mWantedSamples(static_cast<int64_t>(seconds * format.sampleRate)),
      mWindow(PowerOfTwoAtLeast(kWindowSeconds * format.sampleRate)),
      mRings(static_cast<std::size_t>(format.channelCount),
             std::vector<float>(static_cast<std::size_t>(mWindow))),
      mHopSums(static_cast<std::size_t>(format.channelCount)),
      mSpectrum(std::make_unique<Spectrum>(mWindow)) {
    mTracks.format = format;
    // At least 1, since the hop serves as a divisor. At 48 kHz it is 480 samples.
    mTracks.hop = std::max<int64_t>(1, std::llround(kHopSeconds * format.sampleRate));
}

// Defined here, where Spectrum is a complete type that can be destroyed.
Survey::~Survey() = default;

bool Survey::Full() const {
    return mSeen >= mWantedSamples;
}

void Survey::Add(std::span<const float> interleaved) {
    const auto channels = static_cast<std::size_t>(mTracks.format.channelCount);
    const int64_t frames = std::min<int64_t>(static_cast<int64_t>(interleaved.size() / channels),
                                             mWantedSamples - mSeen);
    if (frames <= 0) return;
    // Counted from the stream's start, not from this block: with a hop of 480, 400 samples seen
    // and 600 more, 1000 / 480 gives 2 complete hops.
    const int64_t lastHop = (mSeen + frames) / mTracks.hop;  // hops complete after this block
    const std::size_t newFrames = static_cast<std::size_t>(lastHop - mTracks.frameCount);
    // The tracks grow before any channel is analysed, because AddChannelSamples writes to them by
    // frame index. New entries are zero: no tone, spectrum not known.
    mTracks.meanSquare.resize(mTracks.meanSquare.size() + newFrames * channels);
    mTracks.toneHz.resize(mTracks.meanSquare.size());
    mTracks.spectrumKnown.resize(mTracks.meanSquare.size());
    mChannelScratch.resize(static_cast<std::size_t>(frames));
    for (std::size_t c = 0; c < channels; ++c) {
        for (int64_t i = 0; i < frames; ++i) {
            const float x = interleaved[static_cast<std::size_t>(i) * channels + c];
            // One NaN or infinity would spoil the hop's sum and the whole spectrum, so it counts
            // as silence.
            mChannelScratch[static_cast<std::size_t>(i)] = std::isfinite(x) ? x : 0.0f;
        }
        AddChannelSamples(static_cast<int>(c), mChannelScratch, mSeen);
    }
    // Moved on only after all the channels, which each start from the same first sample.
    mSeen += frames;
    mTracks.frameCount = lastHop;
}

void Survey::AddChannelSamples(int channel, std::span<const float> samples, int64_t firstSample) {
    const int64_t hop = mTracks.hop;
    const int64_t lag = hop / 2 + mWindow / 2;  // a frame's spectrum ends this far past its start
    std::vector<float>& ring = mRings[static_cast<std::size_t>(channel)];
    double& hopSum = mHopSums[static_cast<std::size_t>(channel)];
    const auto channels = static_cast<std::size_t>(mTracks.format.channelCount);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int64_t n = firstSample + static_cast<int64_t>(i);
        const float x = samples[i];
        ring[static_cast<std::size_t>(n % mWindow)] = x;
        hopSum += static_cast<double>(x) * x;
        if ((n + 1) % hop == 0) {
            const int64_t frame = n / hop;
            mTracks.meanSquare[static_cast<std::size_t>(frame) * channels +
                               static_cast<std::size_t>(channel)] =
                static_cast<float>(hopSum / static_cast<double>(hop));
            hopSum = 0.0;
        }
        const int64_t end = n + 1;  // the spectrum of frame k covers [end - window, end)
        // The first test keeps the difference from going negative, where the remainder could be 0
        // for a frame before the start.
        if (end >= lag && (end - lag) % hop == 0) {
            const int64_t frame = (end - lag) / hop;
            // Early windows would reach back before the stream. At 48 kHz the lag is 1264, so
            // frame 1 ends at 1744, short of 2048, and frame 2, ending at 2224, is the first one
            // analysed.
            if (end >= mWindow) AnalyseWindow(channel, frame);
        }
    }
}

void Survey::AnalyseWindow(int channel, int64_t frame) {
    const auto channels = static_cast<std::size_t>(mTracks.format.channelCount);
    // Its hop ended before its window did, so the frame is already kept.
    const std::size_t at =
        static_cast<std::size_t>(frame) * channels + static_cast<std::size_t>(channel);
    // Set before the early returns, so that a frame found to hold no tone differs from one whose
    // window was never complete.
    mTracks.spectrumKnown[at] = 1;
    const std::vector<float>& ring = mRings[static_cast<std::size_t>(channel)];
    Spectrum& s = *mSpectrum;
    // The ring holds the window's samples in order from the oldest one on.
    const int64_t oldest = (frame * mTracks.hop + mTracks.hop / 2 + mWindow / 2) % mWindow;
    double energy = 0.0;
    for (int64_t i = 0; i < mWindow; ++i) {
        const float x = ring[static_cast<std::size_t>((oldest + i) % mWindow)];
        s.input[i] = x * s.window[static_cast<std::size_t>(i)];
        energy += static_cast<double>(x) * x;
    }
    // Near silence has no meaningful peak; the frame keeps a tone of 0 Hz.
    if (energy < 1e-12) return;
    fftwf_execute(s.plan);
    const int64_t bins = mWindow / 2 + 1;
    double total = 0.0;
    int64_t peak = 1;
    for (int64_t b = 0; b < bins; ++b) {
        const double re = s.output[b][0];
        const double im = s.output[b][1];
        s.power[static_cast<std::size_t>(b)] = re * re + im * im;
        total += s.power[static_cast<std::size_t>(b)];
        // The peak stays off the first and last bins, so that both neighbours exist for the
        // interpolation below. The first bin still counts in the total, so a strong constant
        // offset can hide a tone.
        if (b > 0 && b < bins - 1 &&
            s.power[static_cast<std::size_t>(b)] > s.power[static_cast<std::size_t>(peak)])
            peak = b;
    }
    double around = 0.0;
    for (int64_t b = std::max<int64_t>(0, peak - kPeakHalfWidth);
         b <= std::min(bins - 1, peak + kPeakHalfWidth); ++b) {
        around += s.power[static_cast<std::size_t>(b)];
    }
    if (total <= 0.0 || around < kToneShare * total) return;
    // A Hann window's peak is close to a Gaussian: interpolate on logarithms.
    const double a = std::log(s.power[static_cast<std::size_t>(peak - 1)] + 1e-300);
    const double b = std::log(s.power[static_cast<std::size_t>(peak)] + 1e-300);
    const double c = std::log(s.power[static_cast<std::size_t>(peak + 1)] + 1e-300);
    // The parabola through the three logarithms has its top at the offset, in bins. With a = 2, b
    // = 4 and c = 3, bend is -3 and the offset 0.17; for peak 43 at 48 kHz and 2048 samples that
    // gives 43.17 · 23.44, about 1012 Hz. A bend that is not negative has no top, so the bin's
    // centre stands.
    const double bend = a - 2.0 * b + c;
    const double offset = bend < 0.0 ? std::clamp(0.5 * (a - c) / bend, -0.5, 0.5) : 0.0;
    mTracks.toneHz[at] =
        static_cast<float>((static_cast<double>(peak) + offset) * mTracks.format.sampleRate /
                           static_cast<double>(mWindow));
}

// Samples of a last, incomplete hop are in no frame.
SurveyTracks Survey::Finish() {
    return std::move(mTracks);
}

}  // namespace lineup
