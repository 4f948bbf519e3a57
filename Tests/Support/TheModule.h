#pragma once

#include "HostKit/Importer.h"

namespace testsupport {

// The built module, loaded once per test program through the host kit.
inline const hostkit::Importer& TheModule() {
    static const hostkit::Importer importer;
    return importer;
}

}  // namespace testsupport
