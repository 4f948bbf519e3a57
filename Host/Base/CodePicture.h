#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace barsandtone {

// The matrix a picture's Y′CbCr is coded with.
enum class YCbCrMatrix { kBt601, kBt709 };
// The codes a picture's Y′CbCr spans: video (narrow) range or full range.
enum class ColourRange { kVideo, kFull };

const char* YCbCrMatrixName(YCbCrMatrix matrix);  // "bt601", "bt709"
const char* ColourRangeName(ColourRange range);   // "video", "full"

// One decoded picture as the file's own codes, one plane a component; the
// chroma planes are subsampled by 2^chromaShiftX across and 2^chromaShiftY down.
struct CodePicture {
    int width = 0, height = 0;
    int bits = 8;
    int chromaShiftX = 0, chromaShiftY = 0;
    std::vector<uint16_t> y, cb, cr;

    int ChromaWidth() const { return (width + (1 << chromaShiftX) - 1) >> chromaShiftX; }
    int ChromaHeight() const { return (height + (1 << chromaShiftY) - 1) >> chromaShiftY; }
};

// How the stream says its codes are to be read; empty where it does not say.
struct PictureTags {
    std::optional<YCbCrMatrix> matrix;
    std::optional<ColourRange> range;
};

}  // namespace barsandtone
