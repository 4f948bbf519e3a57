#pragma once

#include "Media/FrameToRgb.h"
#include "Media/Picture422.h"
#include "Media/YCbCrEncoding.h"

namespace barsandtone::media {

// The host frame as a 10-bit 4:2:2 picture, top line first, coded with
// `matrix`. The module's Y′CbCr is BT.601-coded in both of its formats
// (PixelFormatYCbCr8: video-range bytes Cr, Cb, Y, alpha; PixelFormatYCbCr32f:
// floats Cr, Cb, Y, alpha, luma 0.0 to 1.0, chroma around 0.0); alpha is
// ignored. Raises MediaError for another pixel format or an odd width.
media::Picture422 Picture422FromFrame(const FramePixels& frame, YCbCrMatrix matrix);

// Makes lines [firstLine, endLine) of `picture` (of the frame's size) those of
// Picture422FromFrame's picture of the frame, reading those lines of the frame
// once: each line is converted and written only where its codes differ.
// Returns whether any code changed: the picture is all an encoder sees, so an
// unchanged one makes the same packets. Lines of other calls may be made at
// the same time on other threads. Raises MediaError as Picture422FromFrame
// does, or for a picture of another size or lines outside it, before
// anything is written.
bool UpdatePictureLines(const FramePixels& frame, YCbCrMatrix matrix, int32_t firstLine,
                        int32_t endLine, media::Picture422& picture);

}  // namespace barsandtone::media
