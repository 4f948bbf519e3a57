#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "CommandLine.h"

namespace barsandtone {

// What `leader` is asked to write.
struct LeaderOptions {
    std::filesystem::path file;        // its extension picks the container
    std::filesystem::path moduleFile;  // empty: the module installed beside the program
    // What the host decides for the clip.
    float sampleRate = 48000.0f;
    int32_t channelCount = 2;
    DialogChoices dialog;
    // The leader's video.
    std::string codec;  // empty: the container's default
    int32_t frameWidth = 1920;
    int32_t frameHeight = 1080;
    std::optional<uint32_t> pixelFormat;  // empty: by raster (ycbcr8 for SD, else ycbcr32f)
    std::string rate = "25";
    double barsSeconds = 60.0;
    double blackSeconds = 30.0;
    std::string timecode = "00:58:30:00";
    bool nonDrop = false;
};

}  // namespace barsandtone
