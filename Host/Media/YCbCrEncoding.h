#pragma once

#include <cstdint>
#include <span>

#include "Base/CodePicture.h"
#include "Media/Picture422.h"

namespace barsandtone::media {

// One pixel's Y′CbCr on the normalised scale: luma 0.0 (black) to 1.0
// (white), chroma -0.5 to 0.5 around 0.0. Values beyond it (sub-black,
// super-white) are kept.
struct YCbCr {
    double y = 0.0;
    double cb = 0.0;
    double cr = 0.0;
};

struct Codes10 {
    uint16_t y, cb, cr;
};

// An R′G′B′ pixel (each 0.0 to 1.0) as BT.601-coded Y′CbCr, the coding every
// picture of the leader passes through on its way to Encode10 and EncodeLine422.
YCbCr Bt601FromRgb(double r, double g, double b);

// A BT.601-coded pixel as 10-bit video-range codes coded with `matrix`: for
// BT.709 it is decoded to R′G′B′ with the BT.601 matrix (unclipped, in double
// precision) and encoded again with the BT.709 one. Codes are rounded to
// nearest and clipped only to the legal range 4 to 1019, so the PLUGE's
// sub-black survives.
Codes10 Encode10(const YCbCr& bt601, YCbCrMatrix matrix);

// Encodes picture line `line` from `pixels`, one BT.601-coded pixel per
// column, as Encode10 does, with the chroma of each horizontal pair of
// pixels averaged into their one 4:2:2 sample (a plain two-tap average, not a
// co-sited filter: the bars are flat).
void EncodeLine422(std::span<const YCbCr> pixels, YCbCrMatrix matrix, int32_t line,
                   Picture422& picture);

}  // namespace barsandtone::media
