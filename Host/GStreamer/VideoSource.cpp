/*
 * Produces the clip's pictures as raw 4:2:2 video in one of three layouts. Fixate chooses a size,
 * a rate and the colorimetry that belongs to the size; SetCaps checks the result, starts the clip
 * stream and stores the format. The base class then calls Fill for each buffer, which gets the
 * picture from the session and has WritePicture lay it out in the negotiated format.
 */
#include "GStreamer/VideoSource.h"

#include <gst/video/video.h>

#include <algorithm>
#include <string>

#include "Clip/PixelFormats.h"
#include "GStreamer/ClipSourceBase.h"
#include "Media/EightBitCodes.h"
#include "Media/Raster.h"
#include "Media/RepeatedFrames.h"

namespace barsandtone::gstreamer {
namespace {

// The ranges still admit odd widths, which SetCaps refuses. A framerate of 0/1, meaning a variable
// rate, is left out because the timestamps are computed from the rate.
constexpr const char* kVideoCaps =
    "video/x-raw, format=(string){ I422_10LE, v210, UYVY }, width=(int)[ 2, 8192 ], "
    "height=(int)[ 1, 8192 ], framerate=(fraction)[ 1/1, 120/1 ], "
    "pixel-aspect-ratio=(fraction)1/1, interlace-mode=(string)progressive";

// SetCaps writes info and colour once the stream has started, and Fill reads them for each
// picture.
struct State : ClipSourceState {
    // While streaming:
    GstVideoInfo info{};
    media::RasterCoding colour{};
    media::RepeatedFrames pictures;
};

}  // namespace
}  // namespace barsandtone::gstreamer

struct BarsAndToneVideoSrc {
    BarsAndToneClipSrc parent;
};
struct BarsAndToneVideoSrcClass {
    BarsAndToneClipSrcClass parent_class;
};

G_DEFINE_TYPE(BarsAndToneVideoSrc, barsandtone_video_src,
              barsandtone::gstreamer::ClipSourceBaseType())

namespace barsandtone::gstreamer {
namespace {

// The downcast holds because this type's instance init stores a State and nothing else.
State& StateOf(gpointer object) {
    return ClipSourceStateOf<State>(object);
}

const char* ColorimetryOf(const media::RasterCoding& colour) {
    return colour.matrix == YCbCrMatrix::kBt709 ? GST_VIDEO_COLORIMETRY_BT709
                                                : GST_VIDEO_COLORIMETRY_BT601;
}

GstCaps* Fixate(GstBaseSrc* source, GstCaps* caps) {
    // Fixate owns the caps it is given, but others may share them, so they are made writable
    // before the fields change. Truncating keeps only the first, preferred structure.
    caps = gst_caps_make_writable(caps);
    caps = gst_caps_truncate(caps);
    GstStructure* structure = gst_caps_get_structure(caps, 0);
    // Nearest means within what the peer allows: a width range of 2 to 1280 gives 1280, an open
    // one 1920.
    gst_structure_fixate_field_nearest_int(structure, "width", 1920);
    gst_structure_fixate_field_nearest_int(structure, "height", 1080);
    gst_structure_fixate_field_nearest_fraction(structure, "framerate", 25, 1);
    // Read back only after both are fixed, since the colorimetry depends on the final size and not
    // on the size aimed for.
    int width = 0;
    int height = 0;
    gst_structure_get_int(structure, "width", &width);
    gst_structure_get_int(structure, "height", &height);
    // The raster's colour, as the leader codes it.
    const char* colorimetry = ColorimetryOf(media::CodingOf(width, height));
    if (gst_structure_has_field(structure, "colorimetry")) {
        gst_structure_fixate_field_string(structure, "colorimetry", colorimetry);
    } else {
        gst_structure_set(structure, "colorimetry", G_TYPE_STRING, colorimetry, nullptr);
    }
    // The base class settles the fields not handled here, such as a list of formats.
    return GST_BASE_SRC_CLASS(barsandtone_video_src_parent_class)->fixate(source, caps);
}

gboolean SetCaps(GstBaseSrc* source, GstCaps* caps) {
    State& state = StateOf(source);
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps)) return FALSE;
    const media::RasterCoding& colour = media::CodingOf(info.width, info.height);
    // In 4:2:2 two neighbouring pixels share one pair of chroma samples, so an odd width would
    // leave a pixel without a partner. The rate is a divisor in the timestamps and must not be
    // zero.
    if (info.width % 2 != 0 || info.fps_n <= 0 || info.fps_d <= 0) {
        PostError(GST_ELEMENT(source), "the pictures need an even width and a frame rate");
        return FALSE;
    }
    const GstVideoColorMatrix matrix = colour.matrix == YCbCrMatrix::kBt709
                                           ? GST_VIDEO_COLOR_MATRIX_BT709
                                           : GST_VIDEO_COLOR_MATRIX_BT601;
    // Caps that name another matrix are refused rather than labelled wrongly, because the samples
    // are coded with the raster's own matrix.
    if (info.colorimetry.matrix != matrix) {
        const std::string what = "the pictures of this raster are coded in " +
                                 std::string(ColorimetryOf(colour)) +
                                 ", not in the colorimetry asked for";
        PostError(GST_ELEMENT(source), what.c_str());
        return FALSE;
    }
    // A unit is one whole frame. Its size includes the padding in the strides, so the buffer
    // Create allocates is as large as the layout Fill maps.
    const ClipUnits units{info.fps_n, info.fps_d, GST_VIDEO_INFO_SIZE(&info)};
    // The pictures have no sample rate of their own, so the clip is made at the request's default
    // one.
    if (!StartClipStream(source, clip::ClipRequest{}.sampleRate, units)) return FALSE;
    state.info = info;
    state.colour = colour;
    return TRUE;
}

// GStreamer's UYVY reserves no codes: its bytes are plain Code8.
using media::Code8;

// The picture into the mapped frame in the negotiated format.
void WritePicture(const media::Picture422& picture, GstVideoFrame& frame) {
    const int32_t width = picture.width;
    for (int32_t line = 0; line < picture.height; ++line) {
        const auto planeLine = [&frame, line](int plane) {
            // Lines are found by stride, not by width, because a line in the buffer may be padded
            // at its end.
            return static_cast<guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane)) +
                   static_cast<std::ptrdiff_t>(line) * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane);
        };
        const uint16_t* y = &picture.y[picture.LumaIndex(0, line)];
        const uint16_t* cb = &picture.cb[picture.ChromaIndex(0, line)];
        const uint16_t* cr = &picture.cr[picture.ChromaIndex(0, line)];
        switch (GST_VIDEO_FRAME_FORMAT(&frame)) {
            case GST_VIDEO_FORMAT_I422_10LE:
                // The planar format takes the 10-bit codes as they are, one in each 16-bit word,
                // with half as many chroma samples as luma.
                std::copy(y, y + width, reinterpret_cast<uint16_t*>(planeLine(0)));
                std::copy(cb, cb + width / 2, reinterpret_cast<uint16_t*>(planeLine(1)));
                std::copy(cr, cr + width / 2, reinterpret_cast<uint16_t*>(planeLine(2)));
                break;
            case GST_VIDEO_FORMAT_UYVY: {
                guint8* out = planeLine(0);
                // Each pass writes two pixels in four bytes. The even width keeps x + 1 inside the
                // line.
                for (int32_t x = 0; x < width; x += 2, out += 4) {
                    out[0] = Code8(cb[x / 2]);
                    out[1] = Code8(y[x]);
                    out[2] = Code8(cr[x / 2]);
                    out[3] = Code8(y[x + 1]);
                }
                break;
            }
            default: {  // v210: six pixels in four little-endian words
                guint8* out = planeLine(0);
                // A width that is not a multiple of six leaves the last group part empty, and
                // clamping repeats the line's last sample there instead of reading past it. At
                // 1280 the last group starts at pixel 1278, and its last four lumas repeat pixel
                // 1279.
                const auto lumaAt = [&](int32_t x) { return uint32_t{y[std::min(x, width - 1)]}; };
                const auto cbAt = [&](int32_t k) {
                    return uint32_t{cb[std::min(k, width / 2 - 1)]};
                };
                const auto crAt = [&](int32_t k) {
                    return uint32_t{cr[std::min(k, width / 2 - 1)]};
                };
                for (int32_t x = 0; x < width; x += 6, out += 16) {
                    const int32_t k = x / 2;
                    // Each word packs three 10-bit codes at bits 0, 10 and 20, leaving the top two
                    // bits zero. With Cb and Cr at 512 and luma at 64 the first word is
                    // 0x20010200. A code above 1023 would spill into its neighbour.
                    const uint32_t words[4] = {
                        cbAt(k) | lumaAt(x) << 10 | crAt(k) << 20,
                        lumaAt(x + 1) | cbAt(k + 1) << 10 | lumaAt(x + 2) << 20,
                        crAt(k + 1) | lumaAt(x + 3) << 10 | cbAt(k + 2) << 20,
                        lumaAt(x + 4) | crAt(k + 2) << 10 | lumaAt(x + 5) << 20,
                    };
                    // Written byte by byte in little-endian order, whatever the machine's own
                    // order.
                    for (int w = 0; w < 4; ++w) GST_WRITE_UINT32_LE(out + 4 * w, words[w]);
                }
                break;
            }
        }
    }
}

// The position and the count are not used: the picture depends only on the raster and its colour,
// and this source keeps the default of one frame a buffer.
void Fill(BarsAndToneClipSrc* source, int64_t /*first*/, uint32_t /*count*/, GstBuffer* out) {
    State& state = StateOf(source);
    const FramePixels pixels = state.session->Source().Frame(
        state.info.width, state.info.height, clip::PixelFormatWithBars(state.colour.sd));
    // The picture is finished before the buffer is mapped, so an exception up to here leaves no
    // mapping open, and Create releases the buffer.
    const media::Picture422& picture = state.pictures.PictureOf(pixels, state.colour.matrix);
    GstVideoFrame frame;
    gst_video_frame_map(&frame, &state.info, out, GST_MAP_WRITE);
    WritePicture(picture, frame);
    gst_video_frame_unmap(&frame);
}

}  // namespace

GType VideoSourceType() {
    return barsandtone_video_src_get_type();
}

}  // namespace barsandtone::gstreamer

static void barsandtone_video_src_class_init(BarsAndToneVideoSrcClass* klass) {
    using namespace barsandtone::gstreamer;
    GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
    GstCaps* caps = gst_caps_from_string(kVideoCaps);
    gst_element_class_add_pad_template(
        elementClass, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, caps));
    gst_caps_unref(caps);
    gst_element_class_set_static_metadata(
        elementClass, "Bars and tone video source", "Source/Video",
        "HD colour bars with the luma ramp (SD bars at 720x486 and 720x576) from the HD Bars and "
        "Tone module",
        "barsandtone");

    GstBaseSrcClass* baseClass = GST_BASE_SRC_CLASS(klass);
    baseClass->fixate = Fixate;
    baseClass->set_caps = SetCaps;
    // Goes into the slot the base class declares, which Create calls through the class.
    reinterpret_cast<BarsAndToneClipSrcClass*>(klass)->fill = Fill;
}

static void barsandtone_video_src_init(BarsAndToneVideoSrc* source) {
    // Runs after the base's instance init and before any property is set, so the property handlers
    // find a state. The base's Finalize deletes it.
    source->parent.state = new barsandtone::gstreamer::State;
}
