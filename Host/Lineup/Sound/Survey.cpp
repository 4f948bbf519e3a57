/*
 * Turns interleaved blocks into coarse per-channel tracks of loudness and dominant tone. Add cuts
 * the samples at two staggered grids: where a hop ends it stores the mean square, and where a
 * window centred on a frame ends it has AnalyseWindow take the spectrum from the channel's ring.
 * Until a tone holds, DropUntilTone discards old frames after a block and moves the wanted end
 * along. Frame numbers within Add count from the recording's start, so firstFrame is subtracted
 * before they index the tracks. Finish hands the tracks over and comes last.
 */
#include "Lineup/Sound/Survey.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace barsandtone::lineup {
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
// A DC offset leaks into the lowest bins however it is windowed: no tone lies there.
constexpr int64_t kLowestToneBin = 2;

// At 48 kHz the 40 ms window asks for 1920 samples and gets 2048. A power of two lets the rings
// wrap with a bit mask.
int64_t PowerOfTwoAtLeast(double n) {
    int64_t p = 64;
    while (static_cast<double>(p) < n) p *= 2;
    return p;
}

}  // namespace

// The FFT buffers, plan and Hann window, shared by all channels in turn. Members initialise in
// declaration order, so input and output must stay ahead of plan, which is made for those two
// buffers. It owns raw FFTW memory, hence no copies.
struct Survey::Spectrum {
    explicit Spectrum(int64_t n)
        : size(n),
          input(fftwf_alloc_real(static_cast<std::size_t>(n))),
          output(fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1))),
          plan(fftwf_plan_dft_r2c_1d(static_cast<int>(n), input, output, FFTW_ESTIMATE)),
          window(static_cast<std::size_t>(n)),
          power(static_cast<std::size_t>(n / 2 + 1)) {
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
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    int64_t size;
    float* input;
    fftwf_complex* output;
    fftwf_plan plan;
    std::vector<float> window;
    std::vector<double> power;
};

Survey::Survey(StreamFormat format, double seconds)
    : mWantedSamples(static_cast<int64_t>(seconds * format.sampleRate)),
      mWantedLength(mWantedSamples),
      mWindow(PowerOfTwoAtLeast(kWindowSeconds * format.sampleRate)),
      mRings(static_cast<std::size_t>(format.channelCount),
             std::vector<float>(static_cast<std::size_t>(mWindow))),
      mHopSums(static_cast<std::size_t>(format.channelCount)),
      mHopLinear(static_cast<std::size_t>(format.channelCount)),
      mSpectrum(std::make_unique<Spectrum>(mWindow)) {
    mTracks.format = format;
    mTracks.hop = std::max<int64_t>(1, std::llround(kHopSeconds * format.sampleRate));
}

Survey::~Survey() = default;

bool Survey::Full() const {
    return mSeen >= mWantedSamples;
}

void Survey::Add(std::span<const float> interleaved) {
    const auto channels = static_cast<std::size_t>(mTracks.format.channelCount);
    const int64_t frames = std::min<int64_t>(static_cast<int64_t>(interleaved.size() / channels),
                                             mWantedSamples - mSeen);
    if (frames <= 0) return;
    const int64_t hop = mTracks.hop;
    const int64_t hopsAfter = (mSeen + frames) / hop;  // hops complete after this block
    const std::size_t kept = static_cast<std::size_t>(hopsAfter - mTracks.firstFrame) * channels;
    // New entries start at 0, which reads as "no tone" and "spectrum not known" until
    // AnalyseWindow reaches the frame, some hops after its mean square is stored.
    mTracks.meanSquare.resize(kept);
    mTracks.toneHz.resize(kept);
    mTracks.spectrumKnown.resize(kept);
    mScratch.resize(channels);
    for (std::size_t c = 0; c < channels; ++c) {
        mScratch[c].resize(static_cast<std::size_t>(frames));
        for (int64_t i = 0; i < frames; ++i) {
            const float x = interleaved[static_cast<std::size_t>(i) * channels + c];
            // One NaN or infinity would spoil the hop's sums and the spectra of all windows that
            // hold it, so it counts as silence.
            mScratch[c][static_cast<std::size_t>(i)] = std::isfinite(x) ? x : 0.0f;
        }
    }
    // A frame's spectrum ends this far past the frame's start.
    const int64_t lag = hop / 2 + mWindow / 2;
    const int64_t mask = mWindow - 1;
    int64_t n = mSeen;
    const int64_t end = mSeen + frames;
    while (n < end) {
        const int64_t hopEnd = (n / hop + 1) * hop;
        // Window ends lie at lag, lag + hop and so on. At 48 kHz hop is 480 and lag 240 + 1024 =
        // 1264, so frame 0's window ends at 1264, frame 1's at 1744 and frame 2's at 2224.
        const int64_t spectrumEnd = n < lag ? lag : lag + ((n - lag) / hop + 1) * hop;
        // Stopping at the nearest boundary matters for the ring: a sample written past a window's
        // end would overwrite that window's oldest one before it is analysed.
        const int64_t stop = std::min({hopEnd, spectrumEnd, end});
        for (std::size_t c = 0; c < channels; ++c) {
            std::vector<float>& ring = mRings[c];
            const float* x = mScratch[c].data() + (n - mSeen);
            double sum = 0.0, linear = 0.0;
            for (int64_t k = n; k < stop; ++k, ++x) {
                ring[static_cast<std::size_t>(k & mask)] = *x;
                sum += static_cast<double>(*x) * *x;
                linear += *x;
            }
            mHopSums[c] += sum;
            mHopLinear[c] += linear;
        }
        n = stop;
        if (n == hopEnd) {
            const auto frame = static_cast<std::size_t>(n / hop - 1 - mTracks.firstFrame);
            for (std::size_t c = 0; c < channels; ++c) {
                // A DC offset is no sound: it would fill a sequence's silences.
                const double mean = mHopLinear[c] / static_cast<double>(hop);
                mTracks.meanSquare[frame * channels + c] = static_cast<float>(
                    std::max(0.0, mHopSums[c] / static_cast<double>(hop) - mean * mean));
                mHopSums[c] = mHopLinear[c] = 0.0;
            }
        }
        // Its hop ended before its window did, so the frame is already kept.
        if (n == spectrumEnd && n >= mWindow) {
            for (std::size_t c = 0; c < channels; ++c)
                AnalyseWindow(static_cast<int>(c), (n - lag) / hop);
        }
    }
    mSeen = end;
    mTracks.frameCount = hopsAfter - mTracks.firstFrame;
    if (!mToneSeen) DropUntilTone();
}

// Until a tone holds for 50 ms (noise, speech rarely do), keeps only the last
// half second: enough for the frames whose spectra are still to come, and for
// the silence before the tone.
void Survey::DropUntilTone() {
    constexpr int64_t kLead = 50;
    constexpr int64_t kHeld = 5;
    const int channels = mTracks.format.channelCount;
    const auto channelCount = static_cast<int64_t>(channels);
    int64_t drop = std::max<int64_t>(0, mTracks.frameCount - kLead);
    for (int64_t k = 0; k + kHeld <= mTracks.frameCount && !mToneSeen; ++k) {
        for (int c = 0; c < channels && !mToneSeen; ++c) {
            const float hz = mTracks.ToneHz(k, c);
            bool held = hz > 0.0f;
            // Compared with the run's first frame, not the neighbour, so a slow glide does not
            // pass: from 1000 Hz the next four must lie within 30 Hz. Frames still without a
            // spectrum read 0 and fail; the run is found in a later call, as the last 50 frames
            // are kept.
            for (int64_t j = 1; j < kHeld && held; ++j)
                held = std::fabs(mTracks.ToneHz(k + j, c) - hz) < 0.03f * hz;
            if (held) {
                mToneSeen = true;
                // A tone found at frame 70 drops 20 frames and keeps the 50 before it; from here
                // on nothing more is dropped.
                drop = std::max<int64_t>(0, k - kLead);
            }
        }
    }
    if (drop == 0) return;
    // The three tracks share one index, so they must lose the same entries, in whole frames.
    const auto cut = static_cast<std::ptrdiff_t>(drop * channelCount);
    mTracks.meanSquare.erase(mTracks.meanSquare.begin(), mTracks.meanSquare.begin() + cut);
    mTracks.toneHz.erase(mTracks.toneHz.begin(), mTracks.toneHz.begin() + cut);
    mTracks.spectrumKnown.erase(mTracks.spectrumKnown.begin(), mTracks.spectrumKnown.begin() + cut);
    mTracks.firstFrame += drop;
    mTracks.frameCount -= drop;
    // The wanted length counts from the first frame kept, so a long lead-in does not use it up.
    mWantedSamples = mTracks.firstFrame * mTracks.hop + mWantedLength;
}

void Survey::AnalyseWindow(int channel, int64_t frame) {
    const auto channels = static_cast<std::size_t>(mTracks.format.channelCount);
    const std::size_t at = static_cast<std::size_t>(frame - mTracks.firstFrame) * channels +
                           static_cast<std::size_t>(channel);
    // Set ahead of the early returns: a silent or toneless frame is still known, with toneHz left
    // at 0.
    mTracks.spectrumKnown[at] = 1;
    const std::vector<float>& ring = mRings[static_cast<std::size_t>(channel)];
    Spectrum& s = *mSpectrum;
    // The ring holds the window's samples in order from the oldest one on.
    const int64_t oldest = (frame * mTracks.hop + mTracks.hop / 2 + mWindow / 2) & (mWindow - 1);
    double mean = 0.0;
    for (int64_t i = 0; i < mWindow; ++i)
        mean += ring[static_cast<std::size_t>((oldest + i) & (mWindow - 1))];
    mean /= static_cast<double>(mWindow);
    double energy = 0.0;
    for (int64_t i = 0; i < mWindow; ++i) {
        const auto x =
            static_cast<float>(ring[static_cast<std::size_t>((oldest + i) & (mWindow - 1))] - mean);
        s.input[i] = x * s.window[static_cast<std::size_t>(i)];
        energy += static_cast<double>(x) * x;
    }
    // Next to no energy is left about the mean: there is no tone to look for.
    if (energy < 1e-12) return;
    fftwf_execute(s.plan);
    const int64_t bins = mWindow / 2 + 1;
    double total = 0.0;
    // The search runs from bin 2 to the last but one, so the peak has a neighbour on both sides
    // for the interpolation. The total still counts the bins left out.
    int64_t peak = kLowestToneBin;
    for (int64_t b = 0; b < bins; ++b) {
        const double re = s.output[b][0];
        const double im = s.output[b][1];
        s.power[static_cast<std::size_t>(b)] = re * re + im * im;
        total += s.power[static_cast<std::size_t>(b)];
        if (b > kLowestToneBin && b < bins - 1 &&
            s.power[static_cast<std::size_t>(b)] > s.power[static_cast<std::size_t>(peak)])
            peak = b;
    }
    double around = 0.0;
    for (int64_t b = std::max<int64_t>(0, peak - kPeakHalfWidth);
         b <= std::min(bins - 1, peak + kPeakHalfWidth); ++b) {
        around += s.power[static_cast<std::size_t>(b)];
    }
    // Noise and chords spread their energy wider than the seven bins about the peak, and keep
    // toneHz at 0.
    if (total <= 0.0 || around < kToneShare * total) return;
    // A Hann window's peak is close to a Gaussian: interpolate on logarithms.
    const double a = std::log(s.power[static_cast<std::size_t>(peak - 1)] + 1e-300);
    const double b = std::log(s.power[static_cast<std::size_t>(peak)] + 1e-300);
    const double c = std::log(s.power[static_cast<std::size_t>(peak + 1)] + 1e-300);
    const double bend = a - 2.0 * b + c;
    // The vertex of the parabola through the three logarithms, in bins from the peak. With a = -2,
    // b = 0, c = -1 the bend is -3 and the offset 0.17, towards the louder neighbour; at peak 43
    // and 48 kHz that gives about 1012 Hz. A bend that is not negative has no maximum, so the
    // bin's centre stands.
    const double offset = bend < 0.0 ? std::clamp(0.5 * (a - c) / bend, -0.5, 0.5) : 0.0;
    mTracks.toneHz[at] =
        static_cast<float>((static_cast<double>(peak) + offset) * mTracks.format.sampleRate /
                           static_cast<double>(mWindow));
}

// Copies frame by frame, channels within, to keep the layout that the tracks' index expects. The
// channel numbers are not checked: they must lie below the source's channelCount.
SurveyTracks ChannelsOf(const SurveyTracks& tracks, const std::vector<int>& channels) {
    SurveyTracks some;
    some.format = {tracks.format.sampleRate, static_cast<int>(channels.size())};
    some.hop = tracks.hop;
    some.firstFrame = tracks.firstFrame;
    some.frameCount = tracks.frameCount;
    const auto width = static_cast<std::size_t>(tracks.format.channelCount);
    for (int64_t k = 0; k < tracks.frameCount; ++k) {
        for (const int c : channels) {
            const std::size_t i = static_cast<std::size_t>(k) * width + static_cast<std::size_t>(c);
            some.meanSquare.push_back(tracks.meanSquare[i]);
            some.toneHz.push_back(tracks.toneHz[i]);
            some.spectrumKnown.push_back(tracks.spectrumKnown[i]);
        }
    }
    return some;
}

// Moves the tracks out, so the survey must not be fed or finished again. A last hop that never
// filled is not among the frames.
SurveyTracks Survey::Finish() {
    return std::move(mTracks);
}

}  // namespace barsandtone::lineup
