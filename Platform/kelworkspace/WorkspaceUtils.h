#pragma once

#include <boost/intrusive_ptr.hpp>

#include "PlatformExport.h"
#include "kelworkspace/TopLevelWindow.h"

namespace kelworkspace::workspace {

class PLATFORM_API WorkspaceUtils {
  public:
    // The host's main top-level window, or null when the host has none.
    // [any thread]
    static boost::intrusive_ptr<TopLevelWindow> FindMainTopLevelWindow();
};

}  // namespace kelworkspace::workspace
