#pragma once

#include "ToneSettings.h"

namespace barsandtone::app {

// Refuses a clip whose tone cannot sound: a tone at or above half the clip's
// sample rate comes out of the module as near-silence or as an alias of
// another frequency, whatever the clip's description says. Checks the steady
// tone, or the highest tone of an identification as it is published. Raises
// UsageError naming the tone, the rate and what would sound instead.
void RequireAudibleTone(const ToneSettings& settings);

}  // namespace barsandtone::app
