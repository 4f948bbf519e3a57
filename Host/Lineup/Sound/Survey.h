#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Base/StreamFormat.h"

namespace barsandtone::lineup {

// What the survey saw: per frame of `hop` samples and per channel, the mean
// square of the samples and, where one tone dominates the spectrum around the
// frame, its frequency. Frames are stored frame by frame, channels within.
struct SurveyTracks {
    StreamFormat format;
    int64_t hop = 0;
    int64_t firstFrame = 0;  // of the recording, where the kept frames begin
    int64_t frameCount = 0;
    std::vector<float> meanSquare;
    std::vector<float> toneHz;           // 0: no single tone there
    std::vector<uint8_t> spectrumKnown;  // 0: the frame's spectrum reaches past the file

    // Frames count from firstFrame.
    float MeanSquare(int64_t frame, int channel) const { return meanSquare[Index(frame, channel)]; }
    float ToneHz(int64_t frame, int channel) const { return toneHz[Index(frame, channel)]; }
    bool SpectrumKnown(int64_t frame, int channel) const {
        return spectrumKnown[Index(frame, channel)] != 0;
    }

  private:
    std::size_t Index(int64_t frame, int channel) const {
        return static_cast<std::size_t>(frame) * static_cast<std::size_t>(format.channelCount) +
               static_cast<std::size_t>(channel);
    }
};

// The survey of the file channels `channels` alone, in that order.
SurveyTracks ChannelsOf(const SurveyTracks& tracks, const std::vector<int>& channels);

// The first pass over a recording: a coarse picture of its first seconds from
// the first tone on (before it: silence, a slate), in frames of 10 ms, enough
// to tell which sequence it carries, where its cycles lie and which channel
// carries which. Its memory is set by the format and the length it looks at,
// never by the file's length.
class Survey {
  public:
    Survey(StreamFormat format, double seconds);
    ~Survey();
    Survey(const Survey&) = delete;
    Survey& operator=(const Survey&) = delete;

    // Whether it has seen all it wants.
    bool Full() const;
    // Takes the frames it still wants from a block of interleaved frames.
    void Add(std::span<const float> interleaved);
    SurveyTracks Finish();

  private:
    struct Spectrum;
    void AnalyseWindow(int channel, int64_t frame);
    void DropUntilTone();

    SurveyTracks mTracks;
    int64_t mWantedSamples;
    int64_t mWantedLength;
    bool mToneSeen = false;
    int64_t mSeen = 0;
    int64_t mWindow;                         // spectrum length, a power of two
    std::vector<std::vector<float>> mRings;  // the last mWindow samples of each channel
    std::vector<double> mHopSums, mHopLinear;
    std::vector<std::vector<float>> mScratch;  // the block's samples, a channel at a time
    std::unique_ptr<Spectrum> mSpectrum;
};

}  // namespace barsandtone::lineup
