#pragma once

#include <cstdint>
#include <filesystem>

#include "HostKit/ModuleLibrary.h"
#include "HostRecords.h"
#include "ImportSelector.h"

namespace barsandtone::hostkit {

// A loaded importer module and typed calls for each selector. Each call passes
// the record exactly as a host does (in param1 or param2, the index in the
// other slot) and returns the module's status unchanged; whatever the module
// raises passes through. The caller owns every record.
class Importer {
  public:
    explicit Importer(const std::filesystem::path& moduleFile = DefaultModuleFile());

    // The raw entry point, for selectors and arguments no typed call covers.
    int32_t Call(int32_t selector, intptr_t param1, intptr_t param2,
                 void* standardParams = nullptr) const;

    int32_t DeclareFlags(FlagsRecord& record) const;
    int32_t RenderFrame(FrameRequest& request) const;
    int32_t ReleaseSettingsCopy(ToneSettings* privateCopy) const;
    int32_t DescribeType(intptr_t index, TypeRecord& record) const;
    int32_t RenderAudio(AudioRequest& request) const;
    int32_t DescribePixelFormat(intptr_t index, PixelFormatRecord& record) const;
    int32_t FixedReply() const;
    int32_t DescribeClip(ClipInfoRecord& record) const;
    int32_t EditSettings(SettingsRequest& request) const;
    int32_t RenderPeaks(PeakRequest& request) const;

    // Builders of a host's usual requests.

    // RenderFrame into the host frame `frameHandle` (a pointer to the pointer to
    // its description), asking for width x height pixels in pixelFormat.
    int32_t RenderFrame(void* frameHandle, int32_t width, int32_t height,
                        uint32_t pixelFormat) const;
    // EditSettings with no storage: the size of the settings record.
    int32_t QuerySettingsSize() const;
    // EditSettings into storage: the defaults at hostSampleRate when skipDialog,
    // otherwise the dialog's result for the record the storage holds.
    int32_t EditSettings(ToneSettings& storage, bool skipDialog, float hostSampleRate) const;
    // DescribeClip for a stored record (or none, with the host's proposed rate).
    // The caller owns record.privateSettings and hands it back with ReleaseSettingsCopy.
    ClipInfoRecord DescribeClip(const ToneSettings* stored, float proposedSampleRate) const;

    const ModuleLibrary& Library() const { return mLibrary; }

  private:
    ModuleLibrary mLibrary;
    ImportEntryFunction* mEntry;
};

}  // namespace barsandtone::hostkit
