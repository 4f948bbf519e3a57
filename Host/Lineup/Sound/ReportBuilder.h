#pragma once

#include <optional>
#include <vector>

#include "Base/StreamFormat.h"
#include "Lineup/Sound/ChannelGroups.h"
#include "Lineup/Sound/LineupAnalysis.h"
#include "Lineup/Sound/LineupReport.h"
#include "Lineup/Sound/Measurement.h"
#include "Lineup/Sound/Recognition.h"

namespace barsandtone::lineup {

// The report of a recording from what was recognised and measured of it:
// each channel against the sequence's channel it carries, and the problems
// found, each in a sentence for a person; `loudnessLufs` is the recording's,
// measured beside the analysis. `fileChannels`: where the
// recording is a group of the file's channels, the file's number of each of
// its channels, which the report gives them.
LineupReport BuildReport(const AnalysisOptions& options, const Recognition& recognition,
                         const Measurements& measured, std::optional<double> loudnessLufs,
                         StreamFormat format, const std::vector<int>& fileChannels = {});

// A problem of each of `channels`, which no line-up found explains: they are
// not judged, and the report does not pass.
void AddUnjudged(LineupReport& report, const std::vector<UnjudgedChannel>& channels,
                 const AnalysisOptions& options);

}  // namespace barsandtone::lineup
