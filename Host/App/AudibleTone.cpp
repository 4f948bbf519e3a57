/*
 * Refuses tone settings whose highest tone is not below half the sample rate. The tone is the
 * steady frequency or, in identification mode, the highest one in the sequence that the format
 * number picks from a table; the error message then tells what would be heard instead.
 */
#include "App/AudibleTone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "Base/HostErrors.h"
#include "Base/NumberText.h"
#include "Lineup/Sound/LineupSequences.h"

namespace barsandtone::app {
namespace {

// The identification formats in the order of the record's format numbers.
constexpr std::array kFormatSequences = {
    lineup::SequenceId::kEbuStereo1000, lineup::SequenceId::kEbuStereo400,
    lineup::SequenceId::kEbuMultichannel, lineup::SequenceId::kBlits};

double HighestTone(const lineup::SequenceModel& sequence) {
    double highest = 0.0;
    for (const lineup::ToneRun& run : sequence.runs) highest = std::max(highest, run.hz);
    return highest;
}

}  // namespace

void RequireAudibleTone(const ToneSettings& settings) {
    const double rate = settings.sampleRate;
    const double nyquist = rate / 2.0;
    double tone = settings.frequency;
    std::string what = "a steady tone of " + ShortestText(tone) + " Hz";
    if (settings.mode == kModeIdentifyChannels) {
        const int32_t format = settings.identifierFormat;
        // A format number outside the table is passed over without an error, which also keeps the
        // lookup below inside the array.
        if (format < 0 || format >= static_cast<int32_t>(kFormatSequences.size())) return;
        tone = HighestTone(lineup::SequenceOf(kFormatSequences[format]));
        what = "an identification with tones up to " + ShortestText(tone) + " Hz";
    }
    if (tone < nyquist) return;
    // A whole multiple of half the rate is sampled at its zero crossings.
    const double halves = tone / nyquist;
    // At 48000 Hz half the rate is 24000: a 48000 Hz tone gives 2 and near-silence, a 30000 Hz
    // tone gives 1.25 and an alias at 18000 Hz.
    const char* instead =
        halves == std::round(halves) ? "near-silence" : "an alias, a tone of a lower frequency";
    throw UsageError(what + " cannot sound in a clip at " + ShortestText(rate) +
                     " Hz: it is not below half the sample rate (" + ShortestText(nyquist) +
                     " Hz), and would come out as " + instead +
                     "; choose a lower tone or a higher --sample-rate");
}

}  // namespace barsandtone::app
