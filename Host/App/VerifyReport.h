#pragma once

#include <string>
#include <vector>

#include "Lineup/LineupReport.h"

namespace barsandtone::app {

// The report of verify for a person: a summary, a table of the channels, the
// problems and the verdict.
// `streams`: the file's audio streams that were read, when it has several.
std::string VerifyReportText(const lineup::LineupReport& report, const std::string& file,
                             const std::vector<int>& streams = {});

// The same as one JSON object whose member names stay as they are: sequence,
// confidence, sampleRate, channelCount, durationSeconds, cycleSeconds,
// cycleStartSample, channels (index, expected, carries, polarity, levelDbfs,
// levelErrorDb, frequencyHz, delaySamples), loudnessLufs, problems (kind,
// channels, detail) and verdict; the others are additions. A value that
// cannot be measured is null.
std::string VerifyReportJson(const lineup::LineupReport& report, const std::string& file,
                             const std::vector<int>& streams = {});

}  // namespace barsandtone::app
