#pragma once

#include "ORVFoundation/ORVUnknown.h"
#include "ToneSettings.h"

// What the settings dialog sees of the object that carries one record into it
// and the result out of it. Single inheritance from ORVUnknown keeps the
// object, this interface and ORVUnknown at one address; the order of the
// operations is part of the contract with the other side of the exchange.
// [the thread of the settings selector and its modal dialog; AddRef and
// Release on any thread]
class IToneSettingsDialogDataExchange : public ORVUnknown {
  public:
    // {9834A424-22D7-4E14-8F9A-6E0C194934D2}, known to both sides of the exchange.
    static constexpr ORV::InterfaceID kInterfaceID = {
        0x9834A424, 0x22D7, 0x4E14, {0x8F, 0x9A, 0x6E, 0x0C, 0x19, 0x49, 0x34, 0xD2}};

    // Stores the whole record and clears the cancelled mark.
    virtual void SetSettings(const ToneSettings& settings) noexcept = 0;
    // Copies the whole stored record out.
    virtual void GetSettings(ToneSettings& settings) noexcept = 0;
    // Marks the dialog as cancelled.
    virtual void SetCancelled() noexcept = 0;
};
