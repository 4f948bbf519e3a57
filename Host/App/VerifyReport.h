#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Lineup/Sound/LineupReport.h"

namespace barsandtone::app {

// What other checks of the file (its picture) add to the report: members of
// the JSON object before the verdict, text before the verdict, and whether
// they passed; the verdict covers them too.
struct ReportAdditions {
    std::vector<std::pair<std::string, std::string>> jsonMembers;  // name, JSON value
    std::string text;
    bool passed = true;
    // Their faults that are problems of the file as the sound's are (the
    // sync of sound and picture): listed with the sound's, after them.
    struct Problem {
        std::string kind;
        std::string detail;
        std::optional<double> atSeconds;
        std::optional<std::string> atTimecode;
    };
    std::vector<Problem> problems;
};

// The report of verify for a person: a summary, a table of the channels, the
// problems and the verdict.
// `streams`: the file's audio streams that were read, when it has several;
// `more`: what the picture adds.
std::string VerifyReportText(const lineup::LineupReport& report, const std::string& file,
                             const std::vector<int>& streams = {},
                             const ReportAdditions& more = {});

// The same as one JSON object whose member names stay as they are: sequence,
// confidence, sampleRate, channelCount, durationSeconds, cycleSeconds,
// cycleStartSample, channels (index, expected, carries, polarity, levelDbfs,
// levelErrorDb, frequencyHz, delaySamples), loudnessLufs, problems (kind,
// channels, detail) and verdict; the others are additions. A value that
// cannot be measured is null.
std::string VerifyReportJson(const lineup::LineupReport& report, const std::string& file,
                             const std::vector<int>& streams = {},
                             const ReportAdditions& more = {});

}  // namespace barsandtone::app
