/*
 * Gives the matrix and range enums their text as string literals, which nobody frees.
 */
#include "Base/CodePicture.h"

namespace barsandtone {

const char* YCbCrMatrixName(YCbCrMatrix matrix) {
    return matrix == YCbCrMatrix::kBt601 ? "bt601" : "bt709";
}

const char* ColourRangeName(ColourRange range) {
    return range == ColourRange::kVideo ? "video" : "full";
}

}  // namespace barsandtone
