/*
 * Gives a window node its title, moved in once at construction, and its fixed kind name.
 */
#include "kelworkspace/TopLevelWindow.h"

#include <utility>

namespace kelworkspace::workspace {

TopLevelWindow::TopLevelWindow(kelcore::UTF16String title) : mTitle(std::move(title)) {}
TopLevelWindow::~TopLevelWindow() = default;
std::string_view TopLevelWindow::KindName() const {
    return "top_level_window";
}

}  // namespace kelworkspace::workspace
