#include "EntryPoint.h"

#include <type_traits>

#include "Handlers.h"
#include "HostRecords.h"
#include "ImportSelector.h"

namespace {

template <class Record>
Record& As(intptr_t param) {
    return *reinterpret_cast<Record*>(param);
}

// Selector 0: four flags set, nothing read.
int32_t DeclareFlags(FlagsRecord& record) {
    record.flagAt28 = 1;
    record.flagAt32 = 1;
    record.flagAt36 = 1;
    record.flagAt44 = 1;
    return status::kFlagsDeclared;
}

// Selector 9: the host hands back a private copy that DescribeClip gave it.
int32_t ReleaseSettingsCopy(intptr_t block) {
    delete reinterpret_cast<ToneSettings*>(block);
    return status::kDone;
}

// Selector 27: only the float format is offered, though both are drawn.
int32_t DescribePixelFormat(intptr_t index, PixelFormatRecord& record) {
    if (index != 0) return status::kBadIndex;
    record.pixelFormat = PixelFormatYCbCr32f;
    return status::kDone;
}

}  // namespace

int32_t xImportEntry(int32_t selector, void* /*standardParams*/, intptr_t param1, intptr_t param2) {
    // clang-format off
    switch (selector) {
        case kDeclareFlags:        return DeclareFlags(As<FlagsRecord>(param1));
        case kRenderFrame:         return HandleFrameRequest(As<FrameRequest>(param2));
        case kReleaseSettingsCopy: return ReleaseSettingsCopy(param2);
        case kDescribeType:        return HandleTypeQuery(param1, As<TypeRecord>(param2));
        case kRenderAudio:         return HandleAudioRequest(As<AudioRequest>(param2));
        case kDescribePixelFormat: return DescribePixelFormat(param1, As<PixelFormatRecord>(param2));
        case kFixedReply:          return status::kFixedReply;
        case kDescribeClip:        return HandleClipInfo(As<ClipInfoRecord>(param2));
        case kEditSettings:        return HandleSettingsRequest(As<SettingsRequest>(param2));
        case kRenderPeaks:         return HandlePeakRequest(As<PeakRequest>(param2));
        default:                   return status::kUnsupported;
    }
    // clang-format on
}

// A definition that strayed from the declared type would be a second, unexported function.
static_assert(std::is_same_v<decltype(xImportEntry), ImportEntryFunction>);
