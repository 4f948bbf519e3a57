#pragma once

#include "HostKit/Importer.h"

namespace testsupport {

// The built module, loaded once per test program through the host kit.
inline const barsandtone::hostkit::Importer& TheModule() {
    static const barsandtone::hostkit::Importer importer;
    return importer;
}

}  // namespace testsupport
