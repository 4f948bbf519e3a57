#pragma once

// The selector handlers that live outside the dispatcher. Each takes the typed
// record that the dispatcher cast once from the raw argument, and returns the
// 32-bit status that goes back to the host unchanged. None catches exceptions.

#include <cstdint>

#include "HostRecords.h"

// Selector 14. [any thread]
int32_t HandleTypeQuery(intptr_t index, TypeRecord& record);
// Selector 37; may raise std::bad_alloc before writing the record. [any thread]
int32_t HandleClipInfo(ClipInfoRecord& record);
// Selector 38; runs the modal dialog and may raise before writing the storage.
// [the host's user-interface thread; modal]
int32_t HandleSettingsRequest(SettingsRequest& request);
// Selector 25. [any thread, several at once]
int32_t HandleAudioRequest(AudioRequest& request);
// Selector 49. [any thread, several at once]
int32_t HandlePeakRequest(PeakRequest& request);
// Selector 5. [any thread, several at once]
int32_t HandleFrameRequest(FrameRequest& request);
