#pragma once

#include "Lineup/Sound/LineupAnalysis.h"

namespace barsandtone::verify {

// The analysis of `recording`, with the reading, the analysis and the
// loudness each on a thread of its own where more than one core is there to
// run them; the report is the same either way. BARSANDTONE_VERIFY_ONE_THREAD=1
// keeps all three on the calling thread. The reader's failures reach the
// caller as they would from the analysis itself.
lineup::LineupReport AnalyseOnCores(lineup::ISampleSource& recording,
                                    const lineup::AnalysisOptions& options);

}  // namespace barsandtone::verify
