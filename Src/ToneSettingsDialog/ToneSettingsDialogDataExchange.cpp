/*
 * Holds one settings record and a cancelled mark in an object that deletes itself with its last
 * reference. The count starts at 0, and the ObjectPtr made by the create function raises it to 1.
 * Only the count is atomic; the record and the mark have no lock and belong to one thread.
 */
#include "ToneSettingsDialog/ToneSettingsDialogDataExchange.h"

#include <new>

ToneSettingsDialogDataExchange::~ToneSettingsDialogDataExchange() = default;

void ToneSettingsDialogDataExchange::AddRef() noexcept {
    mRefCount.fetch_add(1, std::memory_order_relaxed);
}

void ToneSettingsDialogDataExchange::Release() noexcept {
    // fetch_sub answers the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes writes by other releasing threads visible before the delete.
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

ORV::Result ToneSettingsDialogDataExchange::QueryInterface(const ORV::InterfaceID& identifier,
                                                           void*& out) noexcept {
    return ORV::QueryInterfaceAddingRef(*this, identifier, out);
}

ORV::Result ToneSettingsDialogDataExchange::QueryInterfaceNoAddRef(
    const ORV::InterfaceID& identifier, void*& out) noexcept {
    if (identifier == IToneSettingsDialogDataExchange::kInterfaceID ||
        identifier == ORVUnknown::kInterfaceID) {
        // No reference is added here, so the pointer is good only while another reference keeps
        // the object alive.
        out = static_cast<IToneSettingsDialogDataExchange*>(this);
        return ORV::kResultOK;
    }
    out = nullptr;
    return ORV::kNoInterface;
}

void ToneSettingsDialogDataExchange::SetSettings(const ToneSettings& settings) noexcept {
    mSettings = settings;
    mCancelled = false;
}

void ToneSettingsDialogDataExchange::GetSettings(ToneSettings& settings) noexcept {
    settings = mSettings;
}

void ToneSettingsDialogDataExchange::SetCancelled() noexcept {
    mCancelled = true;
}

void ToneSettingsDialogDataExchange::GetSelfPtr(
    ORV::ObjectPtr<ToneSettingsDialogDataExchange>& out) noexcept {
    out = ORV::ObjectPtr<ToneSettingsDialogDataExchange>(this);
}

ORV::ObjectPtr<ToneSettingsDialogDataExchange> CreateToneSettingsDialogDataExchange() {
    // A failed allocation yields a null pointer, which the caller's first use
    // turns into ORV::NullInterfaceException.
    return ORV::ObjectPtr<ToneSettingsDialogDataExchange>(new (std::nothrow)
                                                              ToneSettingsDialogDataExchange);
}
