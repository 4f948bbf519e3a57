/*
 * Turns a layout script into a live dialog and runs it. The stream is read whole, parsed and built
 * into a view, which replaces the previous one before Initialize, the modal run and the post-close
 * hook follow in that order.
 */
#include "kelvesk/UI_Vesk.h"

#include <iterator>

#include "kelvesk/VeskBuilder.h"
#include "kelvesk/VeskScript.h"

namespace kelvesk {
namespace {

std::string ReadAll(std::istream& stream) {
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Points at the stream being read for the length of a parse.
class StreamScope {
  public:
    // The slot is cleared by the destructor, so it returns to null even when parsing throws.
    StreamScope(std::istream*& slot, std::istream& stream) : mSlot(slot) { mSlot = &stream; }
    ~StreamScope() { mSlot = nullptr; }
    StreamScope(const StreamScope&) = delete;
    StreamScope& operator=(const StreamScope&) = delete;

  private:
    std::istream*& mSlot;
};

}  // namespace

UI_Vesk::UI_Vesk(const kelcore::UTF16String& name, const kelui::ui::SupplierInterface* drawSupplier,
                 kelui::ui::UI_Node* parent)
    : mName(name), mDrawSupplier(drawSupplier), mParent(parent) {}

UI_Vesk::~UI_Vesk() {
    UI_Vesk::Destruction();
}

void UI_Vesk::Initialize() {}

void UI_Vesk::Destruction() {
    if (mView) mView->RemoveAllChildren();
    mView.reset();
}

void UI_Vesk::SetupPostCloseCallback() {}

std::istream* UI_Vesk::GetLayoutStream() {
    return mLayoutStream;
}

void UI_Vesk::ParseVeskScript(std::istream& stream, bool buildOnly) {
    const StreamScope scope(mLayoutStream, stream);
    auto view = script::BuildView(script::ParseLayout(ReadAll(stream)));
    // The new view is complete by now, so a ScriptError above leaves the old one in place. The
    // qualified call bypasses overrides of Destruction.
    UI_Vesk::Destruction();
    mView = std::move(view);
    if (mView) mView->SetOwner(mParent);
    // This also runs for an empty layout, so an override must expect a null view.
    Initialize();
    if (buildOnly || !mView) return;
    if (mDrawSupplier != nullptr) {
        mDrawSupplier->RunModal(*mView);
    } else {
        mView->Close();
    }
    SetupPostCloseCallback();
}

boost::intrusive_ptr<kelui::ui::UI_Node> UI_Vesk::GetUINodePtr(const std::string& identifier,
                                                               bool recursive) const {
    if (!mView) return nullptr;
    return mView->FindNode(identifier, recursive);
}

}  // namespace kelvesk
