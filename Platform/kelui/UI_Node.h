#pragma once

#include <atomic>
#include <boost/intrusive_ptr.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "PlatformExport.h"

namespace kelui::ui {

class UI_Node;
PLATFORM_API void intrusive_ptr_add_ref(const UI_Node* node) noexcept;
PLATFORM_API void intrusive_ptr_release(const UI_Node* node) noexcept;

// A node of a view tree: a window, a container or a control. Nodes are held
// through boost::intrusive_ptr; a parent owns its children, a child knows its
// parent without owning it. [the UI thread]
class PLATFORM_API UI_Node {
  public:
    using Ptr = boost::intrusive_ptr<UI_Node>;

    UI_Node();
    virtual ~UI_Node();
    UI_Node(const UI_Node&) = delete;
    UI_Node& operator=(const UI_Node&) = delete;

    // What kind of node this is, for reports ("button", "kel_popup" ...).
    virtual std::string_view KindName() const;

    const std::string& GetIdentifier() const noexcept { return mIdentifier; }
    void SetIdentifier(std::string identifier) { mIdentifier = std::move(identifier); }

    UI_Node* GetParent() const noexcept { return mParent; }
    const std::vector<Ptr>& GetChildren() const noexcept { return mChildren; }
    void AddChild(Ptr child);
    // Detaches every descendant, so that nodes still held elsewhere no longer
    // reach this tree: each is told through OnDetached.
    void RemoveAllChildren() noexcept;

    // The first node below this one (depth first, in child order) with this
    // identifier; only the direct children unless recursive. Null if none, and
    // for an empty identifier.
    Ptr FindNode(std::string_view identifier, bool recursive) const;

    // Layout hints from the script (spacing, alignment, sizes), kept as text
    // for whatever presents the view.
    void SetLayoutProperty(std::string name, std::string value);
    // The hint's text, or empty when it was not given.
    std::string GetLayoutProperty(std::string_view name) const;

  protected:
    // Called once the node has been taken out of its tree.
    virtual void OnDetached() noexcept;

  private:
    friend PLATFORM_API void intrusive_ptr_add_ref(const UI_Node* node) noexcept;
    friend PLATFORM_API void intrusive_ptr_release(const UI_Node* node) noexcept;

    mutable std::atomic<int32_t> mRefCount{0};
    std::string mIdentifier;
    UI_Node* mParent = nullptr;
    std::vector<Ptr> mChildren;
    std::map<std::string, std::string, std::less<>> mLayoutProperties;
};

// The nearest ancestor of node (not node itself) of class T, or null.
template <class T>
T* FindAncestor(const UI_Node& node) {
    for (UI_Node* parent = node.GetParent(); parent != nullptr; parent = parent->GetParent()) {
        if (auto* found = dynamic_cast<T*>(parent)) return found;
    }
    return nullptr;
}

}  // namespace kelui::ui
