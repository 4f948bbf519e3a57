#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace barsandtone::lineup {

// The line-up sequences a recording can carry.
enum class SequenceId {
    kEbuStereo1000,
    kEbuStereo400,
    kEbuMultichannel,
    kBlits,
    kBlits825,  // BLITS with its LFE burst at 82.5 Hz, as other generators sound it
    kGlits,
    kBlitsDownmix,            // BLITS folded down to stereo (Lo/Ro, ITU-R BS.775)
    kEbuMultichannelDownmix,  // EBU multichannel folded down likewise
    kSteadyTone,
    kUnknown,
};

enum class Polarity { kNormal, kInverted };

enum class ProblemKind {
    kRouting,     // a file channel carries another channel than the layout names
    kMissing,     // a channel of the sequence is in no file channel
    kInverted,    // a file channel carries its channel upside down
    kLevel,       // a tone's level is off its nominal by more than the tolerance
    kFrequency,   // a tone's frequency is off its nominal by more than 0.1 %
    kDelay,       // a file channel is late or early against the reference by a sample or more
    kDuplicate,   // several file channels carry the same channel
    kClipped,     // samples at or beyond full scale
    kTiming,      // the cycle is longer or shorter than nominal by more than 1 ms
    kSequence,    // no sequence recognised, several alike, channels it cannot tell apart, or not
                  // the one expected
    kDropout,     // a span of 10 ms or more where the model sounds and the channel does not, or the
                  // reverse
    kChange,      // a run's level or frequency moved from the section's first cycle
    kDistortion,  // the fitted sine leaves more than -40 dB of its tone (THD+N)
    kDc,          // an offset beyond -60 dBFS
    kPhase,       // a channel with no break of its own more than 10 degrees off the reference
    kUnjudged,    // a channel that sounds and that no line-up found explains
};

// What one file channel carries and how it arrived.
struct ChannelReport {
    int index = 0;
    std::string expected;                // the layout's name for it; empty: the layout names none
    std::optional<std::string> carries;  // the sequence's channel; empty: silent or unrecognised
    std::optional<Polarity> polarity;    // empty: nothing to tell it by
    std::optional<double>
        levelDbfs;  // peak level of its tone (of its loudest sample when it carries none)
    std::optional<double> levelErrorDb;  // against the sequence's nominal level for the channel
    std::optional<double> frequencyHz;   // its tone's measured frequency
    std::optional<double> nominalHz;     // the sequence's frequency for that tone
    std::optional<double> delaySamples;  // against the reference channel; 0 for the reference
    int64_t clippedSamples = 0;          // samples at or beyond full scale, or not numbers
    // Against the reference channel, for a channel with no break of its own;
    // then polarity and delay stay empty.
    std::optional<double> phaseDegrees;
    std::optional<double> dcOffset;        // the mean under its tone, linear
    std::optional<double> thdPlusNoiseDb;  // of its worst run, against its tone
    std::optional<int> group;              // 0 the first, when the recording carries several
};

struct Problem {
    ProblemKind kind;
    std::vector<int> channels;  // file channel indices, ascending
    std::string detail;         // one sentence for a person
    // Where it begins, for what happens at a time.
    std::optional<int64_t> atSample;
    std::optional<double> atSeconds;
    std::optional<std::string> atTimecode;  // when the file carries a start timecode
};

// Where the line-up lies in the recording: [startSample, endSample).
struct Section {
    int64_t startSample = 0;
    int64_t endSample = 0;
    double startSeconds = 0.0;
    double endSeconds = 0.0;
    std::optional<std::string> startTimecode, endTimecode;  // when the file carries one
};

// One of several line-ups a recording carries side by side, on some of its
// channels.
struct LineupGroup {
    std::vector<int> channels;  // file channel indices, ascending
    SequenceId sequence = SequenceId::kUnknown;
    double confidence = 0.0;
    std::optional<double> cycleSeconds;
    std::optional<int64_t> cycleStartSample;
    std::optional<Section> section;
};

struct LineupReport {
    SequenceId sequence = SequenceId::kUnknown;
    double confidence = 0.0;  // in [0, 1]
    double sampleRate = 0.0;
    int channelCount = 0;
    int64_t frameCount = 0;
    double durationSeconds = 0.0;
    std::optional<double> cycleSeconds;       // measured; empty without a cycle to measure
    std::optional<int64_t> cycleStartSample;  // where the first complete cycle begins
    std::vector<ChannelReport> channels;      // in file order
    std::optional<double> loudnessLufs;       // integrated; empty when too quiet to gate
    std::vector<Problem> problems;
    std::optional<Section> section;  // empty: no line-up found
    // When the recording carries several line-ups side by side: each, the
    // first the one the members above give.
    std::vector<LineupGroup> groups;

    bool Passed() const { return problems.empty(); }
};

// The stable names a program reads: "blits-82.5", "routing", "inverted", ...
const char* SequenceName(SequenceId sequence);
std::optional<SequenceId> SequenceFromName(const std::string& name);
const char* ProblemKindName(ProblemKind kind);
const char* PolarityName(Polarity polarity);

}  // namespace barsandtone::lineup
