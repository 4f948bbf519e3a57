#pragma once

#include <cstdint>

// The request numbers of xImportEntry. The numbers are the host's; every other
// number is unsupported.
enum ImportSelector : int32_t {
    kDeclareFlags = 0,
    kRenderFrame = 5,
    kReleaseSettingsCopy = 9,
    kDescribeType = 14,
    kRenderAudio = 25,
    kDescribePixelFormat = 27,
    kFixedReply = 28,
    kDescribeClip = 37,
    kEditSettings = 38,
    kRenderPeaks = 49,
};

// The 32-bit answers of xImportEntry.
namespace status {
inline constexpr int32_t kDone = 0;             // request carried out
inline constexpr int32_t kUnsupported = 3;      // selector or pixel format not supported
inline constexpr int32_t kNoSettings = 5;       // the request carries no settings record
inline constexpr int32_t kFixedReply = 100;     // the fixed answer of selector 28
inline constexpr int32_t kBadIndex = 301;       // a type or pixel-format index other than 0
inline constexpr int32_t kFlagsDeclared = 400;  // the fixed answer of selector 0
}  // namespace status
