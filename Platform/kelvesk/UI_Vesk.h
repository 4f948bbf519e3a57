#pragma once

#include <boost/intrusive_ptr.hpp>
#include <istream>
#include <string>

#include "PlatformExport.h"
#include "kelcore/UTF16String.h"
#include "kelui/SupplierInterface.h"
#include "kelui/UI_Dialog.h"
#include "kelui/UI_Node.h"

namespace kelvesk {

// The base of dialogs built from a layout script (see kelvesk/VeskScript.h and
// kelvesk/VeskBuilder.h for the language and its widgets). A subclass binds the
// built controls in Initialize. The order of the virtual operations is part of
// the binary contract with plug-ins. [the UI thread]
class PLATFORM_API UI_Vesk {
  public:
    // Prepares a dialog named name, presented by drawSupplier over parent
    // (either may be null).
    UI_Vesk(const kelcore::UTF16String& name, const kelui::ui::SupplierInterface* drawSupplier,
            kelui::ui::UI_Node* parent);
    // Tears the view down.
    virtual ~UI_Vesk();
    // Called once the controls of a script exist, before the dialog is shown.
    virtual void Initialize();
    // Tears the view down; nodes still held elsewhere are detached from it.
    virtual void Destruction();
    // Called after the modal run has ended.
    virtual void SetupPostCloseCallback();
    // The stream that ParseVeskScript is reading, or null outside it.
    virtual std::istream* GetLayoutStream();

    UI_Vesk(const UI_Vesk&) = delete;
    UI_Vesk& operator=(const UI_Vesk&) = delete;

    // Reads the whole script from stream, builds the view and its controls,
    // calls Initialize, and then, unless buildOnly, shows the dialog modally
    // through the draw supplier and returns after it has been closed (at once
    // without a supplier or without a view). A malformed script raises
    // kelvesk::script::ScriptError before Initialize; a view built before is
    // torn down first.
    void ParseVeskScript(std::istream& stream, bool buildOnly);

    // The built view, or null.
    boost::intrusive_ptr<kelui::ui::UI_Dialog> GetView() const { return mView; }
    // The node of the view with this identifier, searched through the whole
    // view when recursive, else among its direct children; null if none.
    boost::intrusive_ptr<kelui::ui::UI_Node> GetUINodePtr(const std::string& identifier,
                                                          bool recursive) const;

    const kelcore::UTF16String& GetName() const noexcept { return mName; }

  private:
    kelcore::UTF16String mName;
    const kelui::ui::SupplierInterface* mDrawSupplier;
    kelui::ui::UI_Node* mParent;
    boost::intrusive_ptr<kelui::ui::UI_Dialog> mView;
    std::istream* mLayoutStream = nullptr;
};

}  // namespace kelvesk
