#pragma once

// The two colour-bar patterns as tables of rectangles. The frame renderer picks
// one by pixel format and fills its rectangles in table order.

#include <array>
#include <cstddef>
#include <cstdint>

// One rectangle of a pattern. Edges are fractions of the frame (0.0 at the left
// and at the top of the picture); a rectangle ends before its right and bottom
// edges. Neighbours share their edge fractions exactly, so the rectangles tile
// the frame.
struct BarRect {
    double left;
    double top;
    double right;
    double bottom;
    uint32_t color;  // Trelvin format 2061: alpha, Y, Cb, Cr from the top byte down; or kRampColor
};

// A colour packed as BarRect holds it, from its 8-bit video-range components.
constexpr uint32_t PackedColor(uint8_t y, uint8_t cb, uint8_t cr, uint8_t alpha = 255) {
    return uint32_t{alpha} << 24 | uint32_t{y} << 16 | uint32_t{cb} << 8 | uint32_t{cr};
}

// Marks the rectangle drawn as a horizontal luma ramp from black to white.
inline constexpr uint32_t kRampColor = 0xFFFFFFFF;

// Each table holds its rectangles first; the first row whose bottom is 0.0 ends it.
inline constexpr std::size_t kBarsLayoutRows = 44;
using BarsLayout = std::array<BarRect, kBarsLayoutRows>;

namespace barcolor {
// Opaque 8-bit video-range colours by patch, from their Y, Cb and Cr.
inline constexpr uint32_t kWhite75 = PackedColor(180, 128, 128);
inline constexpr uint32_t kYellow75 = PackedColor(161, 44, 142);
inline constexpr uint32_t kCyan75 = PackedColor(131, 156, 44);
inline constexpr uint32_t kGreen75 = PackedColor(112, 72, 58);
inline constexpr uint32_t kMagenta75 = PackedColor(84, 184, 198);
inline constexpr uint32_t kRed75 = PackedColor(65, 100, 212);
inline constexpr uint32_t kBlue75 = PackedColor(35, 212, 114);
inline constexpr uint32_t kWhite100 = PackedColor(235, 128, 128);
inline constexpr uint32_t kYellow100 = PackedColor(210, 16, 146);
inline constexpr uint32_t kCyan100 = PackedColor(169, 166, 16);
inline constexpr uint32_t kRed100 = PackedColor(82, 90, 240);
inline constexpr uint32_t kBlue100 = PackedColor(41, 240, 110);
inline constexpr uint32_t kGrey40 = PackedColor(104, 128, 128);
inline constexpr uint32_t kGrey15 = PackedColor(49, 128, 128);
inline constexpr uint32_t kBlack = PackedColor(16, 128, 128);
inline constexpr uint32_t kBelowBlack4 = PackedColor(7, 128, 128);
inline constexpr uint32_t kBelowBlack2 = PackedColor(12, 128, 128);
inline constexpr uint32_t kAboveBlack2 = PackedColor(20, 128, 128);
inline constexpr uint32_t kAboveBlack4 = PackedColor(25, 128, 128);
inline constexpr uint32_t kPlusQ = PackedColor(44, 171, 148);
// The two tables' -I patches differ by one step of Cr.
inline constexpr uint32_t kMinusI8Bit = PackedColor(58, 156, 97);
inline constexpr uint32_t kMinusIFloat = PackedColor(58, 156, 98);
}  // namespace barcolor

// Seven bars over 0.66 of the height, castellations down to 0.75, then -I,
// 100% white, +Q, black and the PLUGE. For PixelFormatYCbCr8.
// clang-format off
inline constexpr BarsLayout BarsLayout8Bit = {{
    // left    top     right   bottom  color
    {0.0,    0.0,    0.1428, 0.66,   barcolor::kWhite75},      // 75% white
    {0.1428, 0.0,    0.2857, 0.66,   barcolor::kYellow75},     // 75% yellow
    {0.2857, 0.0,    0.4286, 0.66,   barcolor::kCyan75},       // 75% cyan
    {0.4286, 0.0,    0.5714, 0.66,   barcolor::kGreen75},      // 75% green
    {0.5714, 0.0,    0.7143, 0.66,   barcolor::kMagenta75},    // 75% magenta
    {0.7143, 0.0,    0.8571, 0.66,   barcolor::kRed75},        // 75% red
    {0.8571, 0.0,    1.0,    0.66,   barcolor::kBlue75},       // 75% blue
    {0.0,    0.66,   0.1428, 0.75,   barcolor::kBlue75},       // 75% blue
    {0.1428, 0.66,   0.2857, 0.75,   barcolor::kBlack},        // black
    {0.2857, 0.66,   0.4286, 0.75,   barcolor::kMagenta75},    // 75% magenta
    {0.4286, 0.66,   0.5714, 0.75,   barcolor::kBlack},        // black
    {0.5714, 0.66,   0.7143, 0.75,   barcolor::kCyan75},       // 75% cyan
    {0.7143, 0.66,   0.8571, 0.75,   barcolor::kBlack},        // black
    {0.8571, 0.66,   1.0,    0.75,   barcolor::kWhite75},      // 75% white
    {0.0,    0.75,   0.1786, 1.0,    barcolor::kMinusI8Bit},   // -I
    {0.1786, 0.75,   0.3571, 1.0,    barcolor::kWhite100},     // 100% white
    {0.3571, 0.75,   0.5358, 1.0,    barcolor::kPlusQ},        // +Q
    {0.5358, 0.75,   0.7144, 1.0,    barcolor::kBlack},        // black
    {0.7144, 0.75,   0.7626, 1.0,    barcolor::kBelowBlack4},  // below black (about -4%)
    {0.7626, 0.75,   0.8095, 1.0,    barcolor::kBlack},        // black
    {0.8095, 0.75,   0.8571, 1.0,    barcolor::kAboveBlack4},  // above black (about +4%)
    {0.8571, 0.75,   1.0,    1.0,    barcolor::kBlack},        // black
}};
// clang-format on

// The HD multi-format bars: grey side panels of one eighth of the width, rows
// ending at 0.5833, 0.6667, 0.75 and 1.0 of the height, and a luma ramp. For
// PixelFormatYCbCr32f.
// clang-format off
inline constexpr BarsLayout BarsLayoutFloat = {{
    // left    top     right   bottom  color
    {0.0,    0.0,    0.125,  0.5833, barcolor::kGrey40},       // 40% grey
    {0.125,  0.0,    0.2318, 0.5833, barcolor::kWhite75},      // 75% white
    {0.2318, 0.0,    0.3391, 0.5833, barcolor::kYellow75},     // 75% yellow
    {0.3391, 0.0,    0.4464, 0.5833, barcolor::kCyan75},       // 75% cyan
    {0.4464, 0.0,    0.5536, 0.5833, barcolor::kGreen75},      // 75% green
    {0.5536, 0.0,    0.6609, 0.5833, barcolor::kMagenta75},    // 75% magenta
    {0.6609, 0.0,    0.7682, 0.5833, barcolor::kRed75},        // 75% red
    {0.7682, 0.0,    0.875,  0.5833, barcolor::kBlue75},       // 75% blue
    {0.875,  0.0,    1.0,    0.5833, barcolor::kGrey40},       // 40% grey
    {0.0,    0.5833, 0.125,  0.6667, barcolor::kCyan100},      // 100% cyan
    {0.125,  0.5833, 0.2318, 0.6667, barcolor::kMinusIFloat},  // -I
    {0.2318, 0.5833, 0.875,  0.6667, barcolor::kWhite75},      // 75% white
    {0.875,  0.5833, 1.0,    0.6667, barcolor::kBlue100},      // 100% blue
    {0.0,    0.6667, 0.125,  0.75,   barcolor::kYellow100},    // 100% yellow
    {0.125,  0.6667, 0.2318, 0.75,   barcolor::kPlusQ},        // +Q
    {0.2318, 0.6667, 0.7677, 0.75,   kRampColor},              // luma ramp
    {0.7677, 0.6667, 0.875,  0.75,   barcolor::kWhite100},     // 100% white
    {0.875,  0.6667, 1.0,    0.75,   barcolor::kRed100},       // 100% red
    {0.0,    0.75,   0.125,  1.0,    barcolor::kGrey15},       // 15% grey
    {0.125,  0.75,   0.2859, 1.0,    barcolor::kBlack},        // black
    {0.2859, 0.75,   0.5,    1.0,    barcolor::kWhite100},     // 100% white
    {0.5,    0.75,   0.5891, 1.0,    barcolor::kBlack},        // black
    {0.5891, 0.75,   0.625,  1.0,    barcolor::kBelowBlack2},  // below black (about -2%)
    {0.625,  0.75,   0.6604, 1.0,    barcolor::kBlack},        // black
    {0.6604, 0.75,   0.6964, 1.0,    barcolor::kAboveBlack2},  // above black (about +2%)
    {0.6964, 0.75,   0.7318, 1.0,    barcolor::kBlack},        // black
    {0.7318, 0.75,   0.7677, 1.0,    barcolor::kAboveBlack4},  // above black (about +4%)
    {0.7677, 0.75,   0.875,  1.0,    barcolor::kBlack},        // black
    {0.875,  0.75,   1.0,    1.0,    barcolor::kGrey15},       // 15% grey
}};
// clang-format on

// The rows that a walk of the table visits: those before the first row whose
// bottom is 0.0.
constexpr std::size_t RectangleCount(const BarsLayout& layout) {
    std::size_t count = 0;
    while (count < layout.size() && layout[count].bottom != 0.0) ++count;
    return count;
}

constexpr bool RowsAfterAreZero(const BarsLayout& layout) {
    for (std::size_t i = RectangleCount(layout); i < layout.size(); ++i) {
        const BarRect& row = layout[i];
        if (row.left != 0.0 || row.top != 0.0 || row.right != 0.0 || row.bottom != 0.0 ||
            row.color != 0) {
            return false;
        }
    }
    return true;
}

constexpr std::size_t RampCount(const BarsLayout& layout) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < RectangleCount(layout); ++i) count += layout[i].color == kRampColor;
    return count;
}

static_assert(RectangleCount(BarsLayout8Bit) == 22);
static_assert(RectangleCount(BarsLayoutFloat) == 29);
static_assert(RowsAfterAreZero(BarsLayout8Bit) && RowsAfterAreZero(BarsLayoutFloat));
static_assert(RampCount(BarsLayout8Bit) == 0, "the 8-bit format draws no ramp");
static_assert(RampCount(BarsLayoutFloat) == 1);
