/*
 * Lays out text rows and a clock line with Pango, paints them on a cairo canvas and converts that
 * to a Picture422. DrawSlate has LayRows lay out all the fields at one type size, adds up their
 * heights and repeats with smaller type until they fit. The layouts that were measured last are
 * the ones painted, so both steps share the same line breaks.
 */
#include "Media/SlatePicture.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Media/CairoPicture.h"

namespace barsandtone::media {
namespace {

constexpr double kBackground = 20.0 / 255.0;  // cairo keeps 8 bits
constexpr double kKeyGrey = 0.7;
constexpr double kValueWhite = 1.0;
constexpr double kTitleSafe = 0.9;
// The type starts at a 20th of the picture's height and shrinks by a tenth
// until the fields fit, but not below a 70th (legible on a 576-line slate).
constexpr double kLargestType = 1.0 / 20.0;
// Compared with the next size, not the current one: 1/20 shrunk eleven times is about 1/64, and a
// twelfth step would give about 1/71. So the fields are laid out at most twelve times.
constexpr double kSmallestType = 1.0 / 70.0;
constexpr double kKeyColumn = 0.3;    // of the safe width
constexpr double kClockShare = 0.16;  // of the safe height, below the fields

using Layout = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;
using Font = std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)>;

// The size is in pixels, not points, so the type follows the picture's height. The width sets
// where lines wrap and the edges they align to; a word too long for a line is broken inside.
Layout TextLayout(cairo_t* cr, const std::string& text, double size, int width,
                  PangoAlignment alignment, bool bold) {
    Layout layout(pango_cairo_create_layout(cr), g_object_unref);
    const Font font(pango_font_description_from_string("Sans"), pango_font_description_free);
    pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
    if (bold) pango_font_description_set_weight(font.get(), PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_set_width(layout.get(), width * PANGO_SCALE);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout.get(), alignment);
    pango_layout_set_text(layout.get(), text.c_str(), -1);
    return layout;
}

int PixelHeight(PangoLayout* layout) {
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    return height;
}

// The height is that of the taller side, so a value that wraps pushes the next row down.
struct Row {
    Layout key, value;
    int height;
};

std::vector<Row> LayRows(cairo_t* cr, std::span<const SlateField> fields, double size, int keyWidth,
                         int valueWidth) {
    std::vector<Row> rows;
    for (const SlateField& field : fields) {
        Layout key = TextLayout(cr, field.key, size, keyWidth, PANGO_ALIGN_RIGHT, false);
        Layout value = TextLayout(cr, field.value, size, valueWidth, PANGO_ALIGN_LEFT, true);
        const int height = std::max(PixelHeight(key.get()), PixelHeight(value.get()));
        rows.push_back({std::move(key), std::move(value), height});
    }
    return rows;
}

}  // namespace

Picture422 DrawSlate(std::span<const SlateField> fields, const std::string& clock, int32_t width,
                     int32_t height, YCbCrMatrix matrix) {
    CairoCanvas canvas(width, height);
    cairo_t* cr = canvas.context.get();
    SetGrey(cr, kBackground);
    cairo_paint(cr);

    const double left = width * (1.0 - kTitleSafe) / 2.0;
    const double top = height * (1.0 - kTitleSafe) / 2.0;
    const double safeWidth = width * kTitleSafe;
    const double safeHeight = height * kTitleSafe;
    const double clockHeight = safeHeight * kClockShare;
    const double fieldsHeight = safeHeight - clockHeight;
    const int gap = std::max(4, width / 80);
    const int keyWidth = static_cast<int>(safeWidth * kKeyColumn) - gap;
    // For a width of 1920, the safe width is 1728 and the gap 24: keys get 518 - 24 = 494 and
    // values 1728 - 494 - 48 = 1186, ending at the right safe edge.
    const int valueWidth = static_cast<int>(safeWidth) - keyWidth - 2 * gap;

    double size = height * kLargestType;
    std::vector<Row> rows;
    int total = 0;
    while (true) {
        rows = LayRows(cr, fields, size, keyWidth, valueWidth);
        const int spacing = static_cast<int>(size * 0.35);
        total = 0;
        for (const Row& row : rows) total += row.height + spacing;
        if (total <= fieldsHeight || size * 0.9 < height * kSmallestType) break;
        size *= 0.9;
    }
    const int spacing = static_cast<int>(size * 0.35);
    // What still does not fit at the smallest type is cut at the safe area.
    cairo_save(cr);
    cairo_rectangle(cr, left, top, safeWidth, fieldsHeight);
    cairo_clip(cr);
    // Rows that overflow start at the top, so the clip cuts the last fields and not the first.
    double y = top + std::max(0.0, (fieldsHeight - total) / 2.0);
    for (const Row& row : rows) {
        SetGrey(cr, kKeyGrey);
        cairo_move_to(cr, left, y);
        pango_cairo_show_layout(cr, row.key.get());
        SetGrey(cr, kValueWhite);
        cairo_move_to(cr, left + keyWidth + 2 * gap, y);
        pango_cairo_show_layout(cr, row.value.get());
        y += row.height + spacing;
    }
    // Lifts the clip, which would hide the clock below the fields' area.
    cairo_restore(cr);

    const Layout clockText = TextLayout(cr, clock, clockHeight * 0.6, static_cast<int>(safeWidth),
                                        PANGO_ALIGN_CENTER, true);
    SetGrey(cr, kValueWhite);
    // Placed by its bottom edge, so a clock that wraps grows upwards, towards the fields.
    cairo_move_to(cr, left, top + safeHeight - PixelHeight(clockText.get()));
    pango_cairo_show_layout(cr, clockText.get());
    return Picture422FromCanvas(canvas, matrix);
}

}  // namespace barsandtone::media
