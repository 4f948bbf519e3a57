/*
 * Estimates the memory that writing a leader takes and picks a number of encoder threads to match.
 * FitToMemory starts from AutomaticEncoderThreads, lowers the count while MemoryNeeded exceeds the
 * bytes it is given, and stores the result in the streams. AvailableMemory reads the system's
 * figure, and its 0 for unknown turns the limit off.
 */
#include "Media/LeaderMemory.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

extern "C" {
#include <libavutil/cpu.h>
}

namespace barsandtone::media {
namespace {

// FFmpeg starts no more encoder threads than this by itself.
constexpr int32_t kMostAutomaticThreads = 16;

std::string GigabytesText(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
    return text;
}

}  // namespace

uint64_t MemoryNeeded(const LeaderStreams& streams, int32_t threads) {
    const VideoCodecFormat& codec = FormatOf(streams.codec);
    const uint64_t pixels = uint64_t(streams.width) * uint64_t(streams.height);
    const auto further = static_cast<uint64_t>(std::max(threads, 1) - 1);
    // The shift turns mebibytes into bytes, and the 64-bit operands keep the product for a large
    // frame from overflowing.
    return (uint64_t(codec.baseMebibytes) << 20) +
           pixels *
               (uint64_t(codec.bytesPerPixel) + further * uint64_t(codec.bytesPerPixelPerThread));
}

int32_t AutomaticEncoderThreads() {
    const int cores = av_cpu_count();
    // With 8 cores this gives 9, with 32 it gives 16, and with one core 1.
    return std::clamp(cores > 1 ? cores + 1 : 1, 1, kMostAutomaticThreads);
}

uint64_t AvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    for (std::string line; std::getline(meminfo, line);) {
        std::istringstream fields(line);
        std::string name;
        uint64_t kibibytes = 0;
        if (fields >> name >> kibibytes && name == "MemAvailable:") return kibibytes << 10;
    }
    return 0;
}

std::string FitToMemory(LeaderStreams& streams, uint64_t availableBytes) {
    int32_t threads = AutomaticEncoderThreads();
    // Stops at one thread even when that is still too much; the check below then words the
    // refusal.
    while (availableBytes != 0 && threads > 1 && MemoryNeeded(streams, threads) > availableBytes) {
        --threads;
    }
    streams.encoderThreads = threads;
    const uint64_t needed = MemoryNeeded(streams, threads);
    if (availableBytes == 0 || needed <= availableBytes) return "";
    return "a " + std::to_string(streams.width) + "x" + std::to_string(streams.height) + " " +
           std::string(FormatOf(streams.codec).description) + " leader needs about " +
           GigabytesText(needed) + " of memory, and " + GigabytesText(availableBytes) +
           " are available";
}

}  // namespace barsandtone::media
