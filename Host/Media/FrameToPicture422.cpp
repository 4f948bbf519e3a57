/*
 * Turns a host frame, stored bottom line first, into 10-bit 4:2:2 planes, top line first.
 * UpdatePictureLines does the work: a line goes through a pixel converter, is encoded into a
 * one-line scratch picture and is then compared with the target, so unchanged codes are not
 * written. Picture422FromFrame runs the same path over a new picture. The scratch memory is per
 * thread, which lets calls for separate line ranges of one picture run together.
 */
#include "Media/FrameToPicture422.h"

#include <cstring>
#include <optional>
#include <vector>

#include "HostRecords.h"
#include "Media/MediaError.h"

namespace barsandtone::media {
namespace {

media::YCbCr FromYCbCr8(const std::byte* pixel) {
    const auto at = [pixel](int i) { return std::to_integer<int>(pixel[i]); };
    return {(at(2) - 16) / 219.0, (at(1) - 128) / 224.0, (at(0) - 128) / 224.0};
}

media::YCbCr FromYCbCr32f(const std::byte* pixel) {
    float crCbY[3];
    // Copied out because a byte pointer promises no float alignment; the 12 bytes stop short of
    // alpha.
    std::memcpy(crCbY, pixel, sizeof crCbY);
    return {crCbY[2], crCbY[1], crCbY[0]};
}

using PixelToYCbCr = media::YCbCr (*)(const std::byte*);

PixelToYCbCr ConverterOf(const FramePixels& frame, std::size_t& bytesPerPixel) {
    if (frame.width % 2 != 0) throw MediaError("a 4:2:2 picture needs an even width");
    switch (frame.pixelFormat) {
        case PixelFormatYCbCr8: bytesPerPixel = 4; return FromYCbCr8;
        case PixelFormatYCbCr32f: bytesPerPixel = 16; return FromYCbCr32f;
        default: throw MediaError("this host cannot convert the frame's pixel format to Y'CbCr");
    }
}

const std::byte* PictureLineMemory(const FramePixels& frame, int32_t line) {
    return frame.memory + (frame.height - 1 - line) * frame.rowBytes;
}

// Copies line `from` of each plane over line `to` where they differ; whether they did.
bool CopyLineWhereDifferent(const media::Picture422& from, int32_t fromLine, media::Picture422& to,
                            int32_t toLine) {
    bool changed = false;
    const auto copy = [&](const std::vector<uint16_t>& source, std::vector<uint16_t>& target,
                          std::size_t samples) {
        const uint16_t* in = source.data() + static_cast<std::size_t>(fromLine) * samples;
        uint16_t* out = target.data() + static_cast<std::size_t>(toLine) * samples;
        if (std::memcmp(in, out, samples * sizeof(uint16_t)) != 0) {
            std::memcpy(out, in, samples * sizeof(uint16_t));
            changed = true;
        }
    };
    const auto width = static_cast<std::size_t>(to.width);
    copy(from.y, to.y, width);
    copy(from.cb, to.cb, width / 2);
    copy(from.cr, to.cr, width / 2);
    return changed;
}

}  // namespace

// A line whose pixels are those of the line above (most lines of bars) takes
// that line's codes, which this call has already made, instead of being
// converted again.
bool UpdatePictureLines(const FramePixels& frame, YCbCrMatrix matrix, int32_t firstLine,
                        int32_t endLine, media::Picture422& picture) {
    std::size_t bytesPerPixel = 0;
    const PixelToYCbCr toYCbCr = ConverterOf(frame, bytesPerPixel);
    if (picture.width != frame.width || picture.height != frame.height) {
        throw MediaError("a frame converted into a picture of another size");
    }
    if (firstLine < 0 || endLine > frame.height || firstLine > endLine) {
        throw MediaError("lines outside the picture");
    }
    // Kept from call to call: a frame's lines need no memory of their own.
    thread_local std::vector<media::YCbCr> pixels;
    thread_local std::optional<media::Picture422> converted;
    pixels.resize(static_cast<std::size_t>(frame.width));
    if (!converted || converted->width != frame.width) converted.emplace(frame.width, 1);
    // Of the format, not frame.lineBytes, which a caller may leave unset.
    const std::size_t lineBytes = pixels.size() * bytesPerPixel;
    bool changed = false;
    for (int32_t y = firstLine; y < endLine; ++y) {
        const std::byte* line = PictureLineMemory(frame, y);
        // Compares within this call's range only: the line above firstLine may belong to another
        // thread that is still writing its codes.
        if (y > firstLine && std::memcmp(line, PictureLineMemory(frame, y - 1), lineBytes) == 0) {
            // The copy stands left of the ||; the other way round, a true `changed` would skip it
            // and leave the line stale.
            changed = CopyLineWhereDifferent(picture, y - 1, picture, y) || changed;
            continue;
        }
        for (std::size_t x = 0; x < pixels.size(); ++x) {
            pixels[x] = toYCbCr(line + x * bytesPerPixel);
        }
        media::EncodeLine422(pixels, matrix, 0, *converted);
        changed = CopyLineWhereDifferent(*converted, 0, picture, y) || changed;
    }
    return changed;
}

media::Picture422 Picture422FromFrame(const FramePixels& frame, YCbCrMatrix matrix) {
    std::size_t bytesPerPixel = 0;
    // Called for its checks alone, so that a bad format or odd width raises before the picture is
    // allocated.
    ConverterOf(frame, bytesPerPixel);
    media::Picture422 picture(frame.width, frame.height);
    UpdatePictureLines(frame, matrix, 0, frame.height, picture);
    return picture;
}

}  // namespace barsandtone::media
