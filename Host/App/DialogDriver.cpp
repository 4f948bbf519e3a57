/*
 * Raises HostError on every call and leaves the record as it was; CreateClipSettings lets that
 * error pass to its own caller.
 */
#include "DialogDriver.h"

#include "HostErrors.h"

namespace barsandtone {

void EditInDialog(const hostkit::Importer&, ToneSettings&, const DialogChoices&) {
    throw HostError(
        "this host cannot drive the module's settings dialog yet (its dialog driver is not "
        "built), so --frequency, --level and --identify are not available; without them the "
        "clip has the module's defaults");
}

}  // namespace barsandtone
