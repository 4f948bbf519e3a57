#pragma once

#include <boost/intrusive_ptr.hpp>

#include "PlatformExport.h"
#include "kelworkspace/TopLevelWindow.h"

// Host side of kelworkspace: what the host sets up. Plug-ins never call these.
namespace kelworkspace::host {

// Makes window the main top-level window (null: none). Answers the one before.
// [any thread]
PLATFORM_API boost::intrusive_ptr<workspace::TopLevelWindow> SetMainTopLevelWindow(
    boost::intrusive_ptr<workspace::TopLevelWindow> window);

}  // namespace kelworkspace::host
