/*
 * Draws single countdown frames and a white flash, each on a canvas of its own, and has
 * Picture422FromCanvas code them, so no state passes from one frame to the next. DrawCountdown
 * paints from back to front: background, swept sector, rings and cross, hand, disc, numeral. Each
 * layer covers what lies under it, so the order of the steps decides what stays visible.
 */
#include "Media/CountdownPicture.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "Media/CairoPicture.h"

namespace barsandtone::media {
namespace {

constexpr double kBackground = 51.0 / 255.0;  // cairo keeps 8 bits
constexpr double kSwept = 0.45;
constexpr double kLines = 0.85;
constexpr double kNumeral = 1.0;

}  // namespace

Picture422 DrawCountdown(int64_t numeral, double intoSecond, int32_t width, int32_t height,
                         YCbCrMatrix matrix) {
    CairoCanvas canvas(width, height);
    cairo_t* cr = canvas.context.get();
    SetGrey(cr, kBackground);
    cairo_paint(cr);

    const double cx = width / 2.0, cy = height / 2.0;
    // Inside the title-safe area (90 % of the height).
    const double radius = 0.45 * std::min(width, height);
    // Line width follows the height, 4 pixels at 1080, and never falls below one pixel on small
    // pictures.
    const double line = std::max(1.0, height / 270.0);
    // Cairo measures angles from three o'clock, growing clockwise on screen because y points down,
    // so a quarter turn back is twelve o'clock.
    const double top = -std::numbers::pi / 2.0;
    if (intoSecond > 0.0) {
        SetGrey(cr, kSwept);
        cairo_move_to(cr, cx, cy);
        // At intoSecond 0.25 the arc ends at angle 0, three o'clock; starting from the centre and
        // closing the path makes it a filled sector.
        cairo_arc(cr, cx, cy, radius, top, top + 2.0 * std::numbers::pi * intoSecond);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    SetGrey(cr, kLines);
    cairo_set_line_width(cr, line);
    for (const double r : {radius, 0.8 * radius}) {
        // Without a new sub-path, cairo would join the end of the first ring to the start of the
        // second with a straight line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, 0.0, 2.0 * std::numbers::pi);
    }
    cairo_move_to(cr, cx - radius, cy);
    cairo_line_to(cr, cx + radius, cy);
    cairo_move_to(cr, cx, cy - radius);
    cairo_line_to(cr, cx, cy + radius);
    cairo_stroke(cr);
    // The hand.
    const double angle = top + 2.0 * std::numbers::pi * intoSecond;
    cairo_set_line_width(cr, 2.0 * line);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    cairo_stroke(cr);

    // The numeral on a disc of the background, so the sweep never cuts it.
    SetGrey(cr, kBackground);
    // The stroke above has cleared the path, so this arc starts afresh. The disc stays inside the
    // inner ring, which lies at 0.8 of the radius.
    cairo_arc(cr, cx, cy, 0.55 * radius, 0.0, 2.0 * std::numbers::pi);
    cairo_fill(cr);
    using Layout = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;
    using Font = std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)>;
    const Layout layout(pango_cairo_create_layout(cr), g_object_unref);
    const Font font(pango_font_description_from_string("Sans Bold"), pango_font_description_free);
    // An absolute size is in device units times PANGO_SCALE, so the numeral scales with the ring
    // and not with a font resolution: at 1920x1080 the radius is 486 and the size 340.2 pixels.
    pango_font_description_set_absolute_size(font.get(), 0.7 * radius * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_set_text(layout.get(), std::to_string(numeral).c_str(), -1);
    PangoRectangle ink{}, logical{};
    pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
    SetGrey(cr, kNumeral);
    // Centres the visible ink, not the logical box with its spacing. With cx 960, ink.x 10 and
    // ink.width 200 the layout starts at 850, and its ink runs from 860 to 1060.
    cairo_move_to(cr, cx - ink.x - ink.width / 2.0, cy - ink.y - ink.height / 2.0);
    pango_cairo_show_layout(cr, layout.get());
    return Picture422FromCanvas(canvas, matrix);
}

Picture422 DrawFlash(int32_t width, int32_t height, YCbCrMatrix matrix) {
    CairoCanvas canvas(width, height);
    SetGrey(canvas.context.get(), 1.0);
    cairo_paint(canvas.context.get());
    return Picture422FromCanvas(canvas, matrix);
}

}  // namespace barsandtone::media
