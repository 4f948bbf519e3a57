/*
 * Paints the waveform on an off-screen cairo surface and copies the pixels into an RgbImage.
 * DrawWaveform works back to front: background, each lane's scale with its zero line and edge, the
 * time ruler, then the peaks, so the order of its calls decides what covers what. The helpers
 * share one cairo context, whose font has to be set before any text is measured or drawn. LineOf
 * alone maps sample values to rows, which keeps level lines, zero line and peaks aligned.
 */
#include "Media/WaveformPicture.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "Base/NumberText.h"
#include "Media/MediaError.h"

namespace barsandtone::media {
namespace {

struct Colour {
    double r, g, b;  // 0 to 255
};

constexpr Colour kBackground{24, 26, 30};
constexpr Colour kZeroLine{70, 74, 82};
constexpr Colour kLaneEdge{50, 54, 60};
constexpr Colour kLevelLine{40, 44, 50};
constexpr Colour kLevelText{110, 116, 126};
constexpr Colour kLabel{200, 204, 212};
constexpr Colour kWave{96, 208, 136};

// The scale's lines, in dBFS; each is drawn above and below the zero line.
constexpr std::array<double, 3> kLevelsDbfs = {0.0, -6.0, -18.0};

// "DejaVu Sans" from fonts-dejavu-core, in pixels.
constexpr const char* kFont = "DejaVu Sans";
constexpr double kFontSize = 11.0;
// Below these sizes the texts would be cramped: lanes show their name only,
// or nothing but the peaks.
constexpr int32_t kLaneHeightForName = 14;
constexpr int32_t kLaneHeightForScale = 72;
constexpr int32_t kWidthForRuler = 120;
constexpr double kLeastTickSpacing = 80.0;  // pixels

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void SetColour(cairo_t* cr, Colour colour) {
    cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
}

// Whole pixels, as the peaks have always been drawn.
void FillPixels(cairo_t* cr, int32_t x, int32_t y, int32_t width, int32_t height, Colour colour) {
    SetColour(cr, colour);
    // Integer edges fall on pixel boundaries, so cairo fills whole pixels without antialiased
    // rims.
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
}

// The lane's pixel line of a sample value: +1.0 at its top, -1.0 at its bottom.
int32_t LineOf(double value, int32_t laneTop, int32_t laneHeight) {
    // Samples beyond full scale stop at the lane's edge instead of running into the next lane.
    const double clamped = std::clamp(value, -1.0, 1.0);
    // With laneTop 0 and laneHeight 101, +1.0 gives row 0, 0.0 row 50 and -1.0 row 100; the minus
    // one keeps the lowest value inside the lane.
    const double line = laneTop + (1.0 - clamped) * 0.5 * (laneHeight - 1);
    return static_cast<int32_t>(std::lround(line));
}

void DrawText(cairo_t* cr, const std::string& text, double x, double baseline, Colour colour) {
    SetColour(cr, colour);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
}

double TextWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

void DrawLaneScale(cairo_t* cr, const WaveformLane& lane, int32_t width, int32_t top,
                   int32_t height) {
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    if (height >= kLaneHeightForScale) {
        for (const double level : kLevelsDbfs) {
            // -6 dBFS is an amplitude of about 0.501, which in a 101-row lane at top 0 puts the
            // lines on rows 25 and 75.
            const double amplitude = std::pow(10.0, level / 20.0);
            const int32_t above = LineOf(amplitude, top, height);
            FillPixels(cr, 0, above, width, 1, kLevelLine);
            FillPixels(cr, 0, LineOf(-amplitude, top, height), width, 1, kLevelLine);
            const std::string value = level == 0.0 ? "0" : std::to_string(std::lround(level));
            // On its line, in a gap cut into it; full scale just under the lane's top edge.
            const double textWidth = TextWidth(cr, value);
            const double x = width - 4 - textWidth;
            const double baseline =
                level == 0.0 ? above + 1 + font.ascent : above + (font.ascent - font.descent) / 2;
            SetColour(cr, kBackground);
            // Painted after the level line and before the text, 3 pixels wider on each side. For 0
            // dBFS the box starts one row below the line, which therefore stays whole.
            cairo_rectangle(cr, x - 3, baseline - font.ascent, textWidth + 6, font.height);
            cairo_fill(cr);
            DrawText(cr, value, x, baseline, kLevelText);
        }
    }
    if (height >= kLaneHeightForName) DrawText(cr, lane.name, 4, top + 1 + font.ascent, kLabel);
}

// The step between the ruler's ticks: 1, 2 or 5 times a power of ten seconds,
// the smallest that keeps the labels apart.
double TickStep(double durationSeconds, int32_t width) {
    // The seconds that the least spacing covers: 60 s over 800 pixels gives 6, so 1, 2 and 5 are
    // too small and the step becomes 10. Duration and width must be positive for the logarithm;
    // DrawTimeRuler checks both first.
    const double leastStep = kLeastTickSpacing * durationSeconds / width;
    double power = std::pow(10.0, std::floor(std::log10(leastStep)));
    for (;; power *= 10.0) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            if (factor * power >= leastStep) return factor * power;
        }
    }
}

// "0 s", "0.5 s", "12 s": the digits the step needs, without trailing zeros.
std::string SecondsText(double seconds, int decimals) {
    std::string text = FixedText(seconds, decimals);
    // Without a decimal point the zeros are significant: 10 must not shrink to 1.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text + " s";
}

void DrawTimeRuler(cairo_t* cr, double durationSeconds, int32_t width, int32_t height) {
    // The negated comparison also turns away a NaN duration.
    if (width < kWidthForRuler || !(durationSeconds > 0.0)) return;
    const double step = TickStep(durationSeconds, width);
    // A step of 0.5 needs 1 decimal, 0.02 needs 2, and 10 none. The small subtraction stops a
    // rounding error in the logarithm from adding a digit.
    const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    constexpr int32_t kTickLength = 8;
    // Multiplying by k avoids adding up rounding errors, and the tolerance keeps a tick that falls
    // exactly on the end.
    for (int64_t k = 0; k * step <= durationSeconds * (1.0 + 1e-9); ++k) {
        const double seconds = static_cast<double>(k) * step;
        const auto x = static_cast<int32_t>(std::lround(seconds / durationSeconds * width));
        // A tick at the very end has x equal to width, one past the last column, so it is pulled
        // back in.
        FillPixels(cr, std::min(x, width - 1), height - kTickLength, 1, kTickLength, kLabel);
        const std::string text = SecondsText(seconds, decimals);
        // A label that would run off the right edge is left out; its tick stays.
        if (x + 3 + TextWidth(cr, text) <= width) DrawText(cr, text, x + 3, height - 2, kLabel);
    }
}

void DrawPeaks(cairo_t* cr, const std::vector<float>& upper, const std::vector<float>& lower,
               int32_t top, int32_t height) {
    for (std::size_t x = 0; x < upper.size(); ++x) {
        const int32_t a = LineOf(upper[x], top, height);
        const int32_t b = LineOf(lower[x], top, height);
        // The extra pixel keeps a point visible where both values share a row, as in silence.
        FillPixels(cr, static_cast<int32_t>(x), std::min(a, b), 1, std::abs(a - b) + 1, kWave);
    }
}

RgbImage ToRgbImage(cairo_surface_t* surface) {
    // Cairo may still hold pending drawing, which must reach the memory before it is read
    // directly.
    cairo_surface_flush(surface);
    const int32_t width = cairo_image_surface_get_width(surface);
    const int32_t height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    RgbImage image(width, height);
    for (int32_t y = 0; y < height; ++y) {
        // Native-endian 0x00RRGGBB words.
        const auto* line =
            reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = line[x];
            // The casts keep the low 8 bits: 0x0060D088 splits into 96, 208 and 136.
            image.At(x, y) = {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                              static_cast<uint8_t>(pixel)};
        }
    }
    return image;
}

}  // namespace

RgbImage DrawWaveform(const PeakData& peaks, std::span<const WaveformLane> lanes,
                      double durationSeconds, int32_t height) {
    // The first channel sets the width for all lanes; without channels it is 0.
    const auto width = static_cast<int32_t>(peaks.upper.empty() ? 0 : peaks.upper.front().size());
    const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                          cairo_surface_destroy);
    const Context context(cairo_create(surface.get()), cairo_destroy);
    cairo_t* cr = context.get();
    // A failed surface also puts the context made from it in an error state, so one check covers
    // both.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        throw MediaError(std::string("cannot draw the waveform: ") +
                         cairo_status_to_string(cairo_status(cr)));
    }
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    FillPixels(cr, 0, 0, width, height, kBackground);

    const auto count = static_cast<int32_t>(lanes.size());
    // Dividing after multiplying spreads the remainder without gaps: 3 lanes in 100 rows start at
    // 0, 33 and 66. With no lanes the loops never call it.
    auto laneTop = [&](int32_t lane) { return lane * height / count; };
    for (int32_t lane = 0; lane < count; ++lane) {
        const int32_t top = laneTop(lane);
        const int32_t laneHeight = laneTop(lane + 1) - top;
        // With more lanes than rows, some get no height.
        if (laneHeight <= 0) continue;
        DrawLaneScale(cr, lanes[lane], width, top, laneHeight);
        FillPixels(cr, 0, LineOf(0.0, top, laneHeight), width, 1, kZeroLine);
        // This row is also the lane's +1.0 row, so the edge replaces the 0 dBFS line there.
        if (top > 0) FillPixels(cr, 0, top, width, 1, kLaneEdge);
    }
    DrawTimeRuler(cr, durationSeconds, width, height);
    for (int32_t lane = 0; lane < count; ++lane) {
        const int32_t top = laneTop(lane);
        const int32_t laneHeight = laneTop(lane + 1) - top;
        const auto channel = static_cast<std::size_t>(lanes[lane].moduleChannel);
        if (laneHeight > 0)
            DrawPeaks(cr, peaks.upper[channel], peaks.lower[channel], top, laneHeight);
    }
    return ToRgbImage(surface.get());
}

}  // namespace barsandtone::media
