#include "DialogDriver.h"

#include "HostErrors.h"

namespace barsandtone {

void EditInDialog(const hostkit::Importer&, ToneSettings&, const DialogChoices&) {
    throw HostError(
        "the module's settings dialog cannot be driven yet: only the default clip "
        "(1000 Hz at -12.04 dBFS) can be rendered");
}

}  // namespace barsandtone
