// UI_Vesk: the base of dialogs built from scripts, and its modal run.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "KelveskTestSupport.h"
#include "kelcore/AsciiToUTF16.h"
#include "kelui/DialogDriver.h"
#include "kelui/UI_Button.h"
#include "kelui/UI_NodeManager.h"
#include "kelvesk/UI_Vesk.h"
#include "kelvesk/VeskScript.h"

namespace {

// Checks the life of a dialog built from a layout script: the script is parsed, the view is built,
// Initialize is called, the view is run modally and the close callback follows. A recording
// subclass writes its callbacks into a log owned by the test, and a scoped driver adds an entry
// when the modal run reaches it, so one list shows the order of the whole path. The tests then
// vary the supplier, the build-only flag and the script to see which steps drop out. The last ones
// cover the search for nodes and the teardown in the destructor.
const kelui::ui::SupplierInterface* Supplier() {
    return kelui::ui::UI_NodeManager::Get(false)->GetDefaultDrawSupplier();
}

// Records what happened, in order.
class Recording : public kelvesk::UI_Vesk {
  public:
    // The log is held by reference and must outlive the dialog. The supplier may be null, in which
    // case the view is built but no driver runs.
    Recording(const kelui::ui::SupplierInterface* supplier, std::vector<std::string>& log,
              kelui::ui::UI_Node* parent = nullptr)
        : UI_Vesk(kelcore::utility::AsciiToUTF16("Recording"), supplier, parent), mLog(log) {}
    void Initialize() override {
        // Notes whether the view already exists at this point, which tells a script with a view
        // from an empty layout. The stream gets its own entry because it is available during this
        // call and gone afterwards.
        mLog.push_back(GetView() ? "initialize with view" : "initialize without view");
        if (GetLayoutStream() != nullptr) mLog.push_back("stream");
    }
    void SetupPostCloseCallback() override { mLog.push_back("closed"); }

  private:
    std::vector<std::string>& mLog;
};

TEST(UI_Vesk, BuildsInitializesRunsAndReturnsAfterTheClose) {
    std::vector<std::string> log;
    // The driver leaves the dialog open, so the closed state checked at the end comes from the
    // modal run itself.
    const kelui::host::ScopedDialogDriver driver([&](kelui::ui::UI_Dialog& dialog) {
        EXPECT_FALSE(dialog.IsClosed());
        log.push_back("run");
    });
    Recording dialog(Supplier(), log);
    std::stringstream stream(TheLayoutScript());
    dialog.ParseVeskScript(stream, false);
    EXPECT_EQ(log, (std::vector<std::string>{"initialize with view", "stream", "run", "closed"}));
    ASSERT_TRUE(dialog.GetView());
    EXPECT_TRUE(dialog.GetView()->IsClosed());
    // The stream is a local of the caller, so the dialog must not keep a pointer to it once the
    // parse has returned.
    EXPECT_EQ(dialog.GetLayoutStream(), nullptr);
}

TEST(UI_Vesk, BuildOnlyAndMissingSupplierShowNothing) {
    std::vector<std::string> log;
    const kelui::host::ScopedDialogDriver driver(
        [&](kelui::ui::UI_Dialog&) { log.push_back("run"); });
    {
        // With true the view is built and Initialize is called, but neither the run nor the close
        // callback follows.
        Recording dialog(Supplier(), log);
        std::stringstream stream(TheLayoutScript());
        dialog.ParseVeskScript(stream, true);
    }
    {
        // Without a supplier the driver is not called, yet the dialog still ends as closed and the
        // close callback is still made.
        Recording dialog(nullptr, log);
        std::stringstream stream(TheLayoutScript());
        dialog.ParseVeskScript(stream, false);
        EXPECT_TRUE(dialog.GetView()->IsClosed());
    }
    {
        // An empty layout gives no view. Initialize is called all the same, so an override has to
        // cope with a null view, and there is no close callback.
        Recording dialog(Supplier(), log);
        std::stringstream stream("layout Empty {}");
        dialog.ParseVeskScript(stream, false);
        EXPECT_FALSE(dialog.GetView());
    }
    EXPECT_EQ(log,
              (std::vector<std::string>{"initialize with view", "stream", "initialize with view",
                                        "stream", "closed", "initialize without view", "stream"}));
}

TEST(UI_Vesk, AMalformedScriptRaisesBeforeInitialize) {
    std::vector<std::string> log;
    Recording dialog(Supplier(), log);
    // The unknown widget stands on the third line after two tabs. The position 3, 3 shows that a
    // carriage return with its line feed counts as one line break and a tab as one column.
    std::stringstream stream("layout L {\r\n\tview kel_dialog() {\r\n\t\tkel_knob();\r\n\t}\r\n}");
    try {
        dialog.ParseVeskScript(stream, false);
        FAIL() << "no error";
    } catch (const kelvesk::script::ScriptError& error) {
        EXPECT_EQ(error.Line(), 3);
        EXPECT_EQ(error.Column(), 3);
    }
    // The error comes before any callback, so a subclass does not see a half-built dialog.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(dialog.GetView());
}

TEST(UI_Vesk, NodesAreFoundByIdentifier) {
    std::vector<std::string> log;
    Recording dialog(nullptr, log);
    std::stringstream stream(TheLayoutScript());
    dialog.ParseVeskScript(stream, true);
    EXPECT_TRUE(dialog.GetUINodePtr("frequencyHotTextNumber", true));
    EXPECT_FALSE(dialog.GetUINodePtr("frequencyHotTextNumber", false));  // not a direct child
    EXPECT_FALSE(dialog.GetUINodePtr("noSuchControl", true));
    // Layout nodes such as columns and rows carry no identifier, and an empty search text must not
    // match them.
    EXPECT_FALSE(dialog.GetUINodePtr("", true));
}

TEST(UI_Vesk, TheOwnerIsTheParentAndTheDestructorTearsTheViewDown) {
    std::vector<std::string> log;
    const boost::intrusive_ptr<kelui::ui::UI_Node> parent(new kelui::ui::UI_Node);
    // Both pointers are declared outside the block, so the node and the view outlive the dialog
    // object and can be inspected after its destructor.
    boost::intrusive_ptr<kelui::ui::UI_Node> kept;
    boost::intrusive_ptr<kelui::ui::UI_Dialog> view;
    {
        Recording dialog(nullptr, log, parent.get());
        std::stringstream stream(TheLayoutScript());
        dialog.ParseVeskScript(stream, true);
        view = dialog.GetView();
        EXPECT_EQ(view->GetOwner(), parent.get());
        kept = dialog.GetUINodePtr("okButton", true);
        // The button must have a parent now, or the null parent after the block would prove
        // nothing.
        ASSERT_NE(kept->GetParent(), nullptr);
    }
    // The node is still alive through kept but no longer belongs to a tree, so holding a node does
    // not keep its dialog together.
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_TRUE(view->GetChildren().empty());
}

}  // namespace
