/*
 * Holds one shared reference to the main window, swapped and read under the same mutex.
 */
#include "kelworkspace/WorkspaceUtils.h"

#include <mutex>
#include <utility>

#include "kelworkspace/WorkspaceHost.h"

namespace kelworkspace {
namespace {

struct MainWindowSlot {
    std::mutex lock;
    boost::intrusive_ptr<workspace::TopLevelWindow> window;
};

MainWindowSlot& TheSlot() {
    static MainWindowSlot slot;
    return slot;
}

}  // namespace

boost::intrusive_ptr<workspace::TopLevelWindow>
workspace::WorkspaceUtils::FindMainTopLevelWindow() {
    std::lock_guard guard(TheSlot().lock);
    // The returned reference is copied before the guard unlocks, so a later swap cannot free the
    // caller's window.
    return TheSlot().window;
}

boost::intrusive_ptr<workspace::TopLevelWindow> host::SetMainTopLevelWindow(
    boost::intrusive_ptr<workspace::TopLevelWindow> window) {
    std::lock_guard guard(TheSlot().lock);
    // The old reference moves out to the caller, so no window is released while the lock is held.
    return std::exchange(TheSlot().window, std::move(window));
}

}  // namespace kelworkspace
