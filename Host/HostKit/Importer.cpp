/*
 * Gives typed calls to a module that has a single entry point. Each method pairs a selector with
 * its record or index, packed into two integer parameters, and sends them through Call. The
 * shorter overloads fill a zeroed record and pass it on to the form that takes the record.
 * Exceptions are not raised from the module's reply codes here.
 */
#include "HostKit/Importer.h"

#include <cstring>

namespace barsandtone::hostkit {
namespace {
// Passes the record by address, so the module reads and writes the caller's own object.
template <class Record>
intptr_t Arg(Record& record) {
    return reinterpret_cast<intptr_t>(&record);
}
}  // namespace

// The entry comes from the loaded library, so mLibrary must stay declared before mEntry: members
// are initialised in declaration order.
Importer::Importer(const std::filesystem::path& moduleFile)
    : mLibrary(moduleFile), mEntry(mLibrary.ResolveEntry()) {}

int32_t Importer::Call(int32_t selector, intptr_t param1, intptr_t param2,
                       void* standardParams) const {
    // The entry takes the standard parameters second, unlike Call, which has them last.
    return mEntry(selector, standardParams, param1, param2);
}

int32_t Importer::DeclareFlags(FlagsRecord& record) const {
    // The flags record travels in the first parameter; the other records go in the second, leaving
    // the first for an index or zero.
    return Call(kDeclareFlags, Arg(record), 0);
}
int32_t Importer::RenderFrame(FrameRequest& request) const {
    return Call(kRenderFrame, 0, Arg(request));
}
int32_t Importer::ReleaseSettingsCopy(ToneSettings* privateCopy) const {
    return Call(kReleaseSettingsCopy, 0, reinterpret_cast<intptr_t>(privateCopy));
}
int32_t Importer::DescribeType(intptr_t index, TypeRecord& record) const {
    return Call(kDescribeType, index, Arg(record));
}
int32_t Importer::RenderAudio(AudioRequest& request) const {
    return Call(kRenderAudio, 0, Arg(request));
}
int32_t Importer::DescribePixelFormat(intptr_t index, PixelFormatRecord& record) const {
    return Call(kDescribePixelFormat, index, Arg(record));
}
int32_t Importer::FixedReply() const {
    return Call(kFixedReply, 0, 0);
}
int32_t Importer::DescribeClip(ClipInfoRecord& record) const {
    return Call(kDescribeClip, 0, Arg(record));
}
int32_t Importer::EditSettings(SettingsRequest& request) const {
    return Call(kEditSettings, 0, Arg(request));
}
int32_t Importer::RenderPeaks(PeakRequest& request) const {
    return Call(kRenderPeaks, 0, Arg(request));
}

int32_t Importer::RenderFrame(void* frameHandle, int32_t width, int32_t height,
                              uint32_t pixelFormat) const {
    FrameRequest request{};
    request.frameWidth = width;
    request.frameHeight = height;
    request.pixelFormat = pixelFormat;
    request.frameHandle = frameHandle;
    return RenderFrame(request);
}

// Asks with no settings buffer and reads the size from the record; it stays 0 if the module writes
// none.
int32_t Importer::QuerySettingsSize() const {
    SettingsRequest request{};
    EditSettings(request);
    return request.settingsSize;
}

int32_t Importer::EditSettings(ToneSettings& storage, bool skipDialog, float hostSampleRate) const {
    SettingsRequest request{};
    request.settingsBuffer = &storage;
    request.skipDialog = skipDialog ? 1 : 0;
    request.hostSampleRate = hostSampleRate;
    return EditSettings(request);
}

// The reply code is dropped, so the caller has only the record to go by.
ClipInfoRecord Importer::DescribeClip(const ToneSettings* stored, float proposedSampleRate) const {
    ClipInfoRecord record{};
    record.storedSettings = stored;
    record.audioSampleRate = proposedSampleRate;
    DescribeClip(record);
    return record;
}

}  // namespace barsandtone::hostkit
