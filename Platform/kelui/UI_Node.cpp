/*
 * Keeps a tree of reference-counted nodes. Parents hold counted pointers and children plain back
 * pointers, so ownership forms no cycle. Teardown clears those back pointers, since a child held
 * elsewhere outlives its parent.
 */
#include "kelui/UI_Node.h"

#include <utility>

namespace kelui::ui {

void intrusive_ptr_add_ref(const UI_Node* node) noexcept {
    node->mRefCount.fetch_add(1, std::memory_order_relaxed);
}

void intrusive_ptr_release(const UI_Node* node) noexcept {
    // The release and acquire ordering makes other threads' earlier writes visible before the last
    // holder deletes the node.
    if (node->mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete node;
}

UI_Node::UI_Node() = default;

UI_Node::~UI_Node() {
    RemoveAllChildren();
}

std::string_view UI_Node::KindName() const {
    return "node";
}

void UI_Node::AddChild(Ptr child) {
    // The child must not be null.
    child->mParent = this;
    mChildren.push_back(std::move(child));
}

void UI_Node::RemoveAllChildren() noexcept {
    for (const Ptr& child : mChildren) {
        // Subtrees go first, so OnDetached runs from the leaves upward, with the parent pointer
        // already null.
        child->RemoveAllChildren();
        child->mParent = nullptr;
        child->OnDetached();
    }
    mChildren.clear();
}

void UI_Node::OnDetached() noexcept {}

UI_Node::Ptr UI_Node::FindNode(std::string_view identifier, bool recursive) const {
    if (identifier.empty()) return nullptr;  // nodes without an identifier are not looked up
    for (const Ptr& child : mChildren) {
        if (child->mIdentifier == identifier) return child;
        if (recursive) {
            // A match inside this child's subtree wins over a later sibling.
            if (Ptr found = child->FindNode(identifier, true)) return found;
        }
    }
    return nullptr;
}

void UI_Node::SetLayoutProperty(std::string name, std::string value) {
    mLayoutProperties.insert_or_assign(std::move(name), std::move(value));
}

std::string UI_Node::GetLayoutProperty(std::string_view name) const {
    const auto found = mLayoutProperties.find(name);
    return found != mLayoutProperties.end() ? found->second : std::string();
}

}  // namespace kelui::ui
