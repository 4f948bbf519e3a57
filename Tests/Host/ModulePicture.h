#pragma once

// The module's frame as the host makes it into a picture: what the leader
// writes and the media framework plug-ins hand on, to compare them with.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "HostRecords.h"
#include "Media/FrameToPicture422.h"
#include "Opalith/FrameHost.h"
#include "TheModule.h"

namespace hosttests {

// The host's 10-bit 4:2:2 picture of the module's frame: Y′ then Cb then Cr.
inline std::vector<uint16_t> ModulePicture(int32_t width, int32_t height, uint32_t pixelFormat,
                                           barsandtone::YCbCrMatrix matrix) {
    const opalith::host::Frame frame(width, height, pixelFormat);
    FrameRequest request{};
    request.frameWidth = width;
    request.frameHeight = height;
    request.pixelFormat = pixelFormat;
    request.frameHandle = frame.Handle();
    EXPECT_EQ(testsupport::TheModule().RenderFrame(request), 0);
    const PPixDescription& description = frame.Description();
    const barsandtone::media::Picture422 picture = barsandtone::media::Picture422FromFrame(
        {reinterpret_cast<const std::byte*>(frame.MemoryLine(0)), description.rowBytes, width,
         height, pixelFormat},
        matrix);
    std::vector<uint16_t> words = picture.y;
    words.insert(words.end(), picture.cb.begin(), picture.cb.end());
    words.insert(words.end(), picture.cr.begin(), picture.cr.end());
    return words;
}

}  // namespace hosttests
