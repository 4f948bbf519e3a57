#pragma once

#include <atomic>
#include <cstdint>

#include "ORVFoundation/ObjectPtr.h"
#include "ToneSettingsDialog/IToneSettingsDialogDataExchange.h"

// The settings selector's side of the exchange: it puts its record in, hands
// the object to the dialog as an ORVUnknown, and reads the record and the
// cancelled mark back after the dialog has closed. Lives for one EditSettings
// call. [the selector's thread; AddRef and Release on any thread]
class ToneSettingsDialogDataExchange : public IToneSettingsDialogDataExchange {
  public:
    ToneSettingsDialogDataExchange() noexcept = default;
    ~ToneSettingsDialogDataExchange() override;

    void AddRef() noexcept override;
    void Release() noexcept override;
    ORV::Result QueryInterface(const ORV::InterfaceID& identifier, void*& out) noexcept override;
    ORV::Result QueryInterfaceNoAddRef(const ORV::InterfaceID& identifier,
                                       void*& out) noexcept override;

    void SetSettings(const ToneSettings& settings) noexcept override;
    void GetSettings(ToneSettings& settings) noexcept override;
    void SetCancelled() noexcept override;

    // A counted pointer to this object, with a reference of its own.
    virtual void GetSelfPtr(ORV::ObjectPtr<ToneSettingsDialogDataExchange>& out) noexcept;

    // Whether the dialog ended by Cancel (set since the last SetSettings).
    bool WasCancelled() const noexcept { return mCancelled; }

  private:
    std::atomic<int32_t> mRefCount{0};
    ToneSettings mSettings = kDefaultToneSettings;
    bool mCancelled = false;
};

// A new exchange holding the default record, with the caller's reference as
// its only one; null when there is no memory for it (the selector's first use
// then raises ORV::NullInterfaceException). [any thread]
ORV::ObjectPtr<ToneSettingsDialogDataExchange> CreateToneSettingsDialogDataExchange();
