#pragma once

#include "PlatformExport.h"
#include "kelcore/UTF16String.h"
#include "kelui/UI_Node.h"

namespace kelui::ui {

// A dialog window: the view of a layout. Its modal run lasts until Close.
// [the UI thread]
class PLATFORM_API UI_Dialog : public UI_Node {
  public:
    UI_Dialog();
    ~UI_Dialog() override;
    std::string_view KindName() const override;

    const kelcore::UTF16String& GetTitle() const noexcept { return mTitle; }
    void SetTitle(kelcore::UTF16String title) { mTitle = std::move(title); }

    // The window the dialog belongs to, or null; not owned.
    UI_Node* GetOwner() const noexcept { return mOwner; }
    void SetOwner(UI_Node* owner) noexcept { mOwner = owner; }

    // Marks the dialog open, at the start of its modal run.
    void Open() noexcept { mClosed = false; }
    // Ends the modal run.
    void Close() noexcept { mClosed = true; }
    bool IsClosed() const noexcept { return mClosed; }

  private:
    kelcore::UTF16String mTitle;
    UI_Node* mOwner = nullptr;
    bool mClosed = true;
};

}  // namespace kelui::ui
