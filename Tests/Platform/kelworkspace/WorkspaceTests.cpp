// The host's main window, as the host sets it and a plug-in finds it.

#include <gtest/gtest.h>

#include "kelworkspace/WorkspaceHost.h"
#include "kelworkspace/WorkspaceUtils.h"

namespace {

using kelworkspace::workspace::TopLevelWindow;
using kelworkspace::workspace::WorkspaceUtils;

TEST(Workspace, TheMainWindowIsWhatTheHostSet) {
    // The main window is state outside this test, so it must be unset on entry; the last two lines
    // clear it again.
    EXPECT_FALSE(WorkspaceUtils::FindMainTopLevelWindow());
    const boost::intrusive_ptr<TopLevelWindow> first(new TopLevelWindow(u"First"));
    const boost::intrusive_ptr<TopLevelWindow> second(new TopLevelWindow(u"Second"));
    // The return value is the window being replaced: null here, then first, then second.
    EXPECT_FALSE(kelworkspace::host::SetMainTopLevelWindow(first));
    EXPECT_EQ(WorkspaceUtils::FindMainTopLevelWindow(), first);
    EXPECT_EQ(kelworkspace::host::SetMainTopLevelWindow(second), first);
    EXPECT_EQ(WorkspaceUtils::FindMainTopLevelWindow()->GetTitle(), u"Second");
    // This compiles because TopLevelWindow converts implicitly to UI_Node. The raw pointer
    // outlives the temporary smart pointer, as second still holds a reference.
    const kelui::ui::UI_Node* asNode = WorkspaceUtils::FindMainTopLevelWindow().get();
    EXPECT_EQ(asNode, second.get());
    EXPECT_EQ(kelworkspace::host::SetMainTopLevelWindow(nullptr), second);
    EXPECT_FALSE(WorkspaceUtils::FindMainTopLevelWindow());
}

}  // namespace
