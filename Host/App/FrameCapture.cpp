/*
 * Gets pixels out of the module as an editing host would: a frame is allocated here, its handle
 * goes into the request, and the module's answer is checked before anything is read.
 */
#include "FrameCapture.h"

#include "FrameToRgb.h"
#include "HostErrors.h"
#include "ModuleStatus.h"
#include "Opalith/FrameHost.h"

namespace barsandtone {

RgbImage CaptureFrame(const hostkit::Importer& importer, int32_t width, int32_t height,
                      uint32_t pixelFormat) {
    const opalith::host::Frame frame(width, height, pixelFormat);
    FrameRequest request{};
    request.frameWidth = width;
    request.frameHeight = height;
    request.pixelFormat = pixelFormat;
    request.frameHandle = frame.Handle();
    RequireDone("RenderFrame", importer.RenderFrame(request));
    const PPixDescription& description = frame.Description();
    return RgbFromFrame({reinterpret_cast<const std::byte*>(frame.MemoryLine(0)),
                         ppixGetRowbytes(frame.Handle()), description.width, description.height,
                         pixelFormat});
}

uint32_t OfferedPixelFormat(const hostkit::Importer& importer) {
    PixelFormatRecord record{};
    RequireDone("DescribePixelFormat", importer.DescribePixelFormat(0, record));
    return record.pixelFormat;
}

}  // namespace barsandtone
