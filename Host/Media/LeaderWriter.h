#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Media/LeaderFormats.h"
#include "Media/Picture422.h"
#include "Media/Raster.h"

namespace barsandtone::media {

// What a leader file holds: one 4:2:2 video stream and 24-bit PCM sound, in
// one stream or one a channel.
struct LeaderStreams {
    Container container = Container::kQuickTime;
    VideoCodec codec = VideoCodec::kProResHq;
    int32_t width = 1920;
    int32_t height = 1080;
    // Frames per second as an exact fraction: 30000/1001 for 29.97.
    int32_t rateNumerator = 25;
    int32_t rateDenominator = 1;
    ColourStandard colour = ColourStandard::kBt709;
    // Interlaced frames hold two fields, the first in time on the top line or
    // the one below it; the frame rate stays the frame rate (25 for 50 fields).
    bool interlaced = false;
    bool topFieldFirst = true;
    // The sample (pixel) aspect ratio; SampleAspectFor gives it for a display aspect.
    int32_t sampleAspectNumerator = 1;
    int32_t sampleAspectDenominator = 1;
    int32_t sampleRate = 48000;
    // 1 mono, 2 stereo, 6 5.1 (in the order L R C LFE Ls Rs, labelled with the
    // container's 5.1 layout); other counts carry no layout.
    int32_t channelCount = 2;
    // The sound's groups of channels, each its own layout, one after the
    // other in the file (a stereo pair then 5.1: 2, 6), their counts summing
    // to channelCount; each group's channels in the order of its count's
    // layout. Empty: one group of every channel. Several groups in one
    // stream carry no layout; in mono streams each is labelled as its group's.
    std::vector<int32_t> channelGroups;
    // One mono sound stream a channel, in the file's channel order and
    // labelled with its channel where the layout names it, instead of one
    // stream of every channel.
    bool monoTracks = false;
    // The first frame's timecode, HH:MM:SS:FF (';' before the frames for
    // drop-frame), written as the container's timecode.
    std::string timecode = "00:00:00:00";
    // The video encoder's threads; 0: FFmpeg's choice, about one per core.
    int32_t encoderThreads = 0;
    // When the file says it was made: seconds since 1970-01-01 00:00:00 UTC.
    int64_t creationTime = 0;
    // Whether the same streams and pictures must make the same bytes: the
    // muxers then draw no identifiers at random and write no library versions
    // (FFmpeg's bitexact).
    bool reproducible = false;
};

// Why a leader of these streams cannot be written: the container does not
// carry the codec (the message lists those it does) or the sample rate, the
// frame is smaller or larger than the encoder takes or not of even sides, the
// codec's format does not define the raster, scan and rate, the container
// cannot carry the codec interlaced (the message lists those it can) or the
// rate is too high for interlace, there is no channel, or the groups do not
// hold the channels. Empty when it can be written.
std::string WhyNotWritable(const LeaderStreams& streams);

// Writes a leader file through FFmpeg's libraries, frame by frame: each
// picture with the audio that plays during it. The encoders use FFmpeg's own
// slice and frame threads; the calls come from one thread. The file is the
// caller's: the writer writes and seeks through its descriptor and never
// closes it; a writer destroyed before Finish leaves an
// incomplete file for the caller to remove. [one thread]
class LeaderWriter {
  public:
    // Writes the header into the empty file open for writing at `descriptor`.
    // Raises MediaError, before anything is written, for what WhyNotWritable
    // names and when an encoder refuses the streams (with FFmpeg's message);
    // afterwards when the file cannot be written.
    LeaderWriter(int descriptor, const LeaderStreams& streams);
    ~LeaderWriter();
    LeaderWriter(const LeaderWriter&) = delete;
    LeaderWriter& operator=(const LeaderWriter&) = delete;

    // Appends one frame and its audio: 24-bit PCM codes (-8388608 to 8388607),
    // one int32 each, interleaved in file channel order; a whole number of
    // sample frames, possibly none. Raises MediaError.
    void WriteFrame(const Picture422& picture, std::span<const int32_t> audio);
    // Appends one frame that shows the picture of the frame before, with its
    // audio, without taking the picture again. For a codec whose table row
    // says it reusesPackets the last picture's packet is written again with
    // this frame's timestamps (BARSANDTONE_ENCODE_EVERY_FRAME=1 encodes it
    // instead); the file is the same either way. Raises MediaError, also when
    // there is no frame before.
    void RepeatFrame(std::span<const int32_t> audio);
    // Drains the encoders, writes the trailer and flushes every byte to the
    // descriptor. Raises MediaError; the file is complete only when this returns.
    void Finish();

    // How many frames have gone to the video encoder: fewer than were
    // written when repeats reuse the last picture's packet.
    int64_t EncodedFrames() const;

  private:
    struct Streams;
    std::unique_ptr<Streams> mStreams;
};

}  // namespace barsandtone::media
