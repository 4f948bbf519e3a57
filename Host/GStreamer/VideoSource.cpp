#include "GStreamer/VideoSource.h"

#include <gst/base/gstpushsrc.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Clip/PixelFormats.h"
#include "GStreamer/ClipProperties.h"
#include "Media/EightBitCodes.h"
#include "Media/Raster.h"
#include "Media/RepeatedFrames.h"

namespace barsandtone::gstreamer {
namespace {

constexpr const char* kVideoCaps =
    "video/x-raw, format=(string){ I422_10LE, v210, UYVY }, width=(int)[ 2, 8192 ], "
    "height=(int)[ 1, 8192 ], framerate=(fraction)[ 1/1, 120/1 ], "
    "pixel-aspect-ratio=(fraction)1/1, interlace-mode=(string)progressive";

struct State {
    gstreamer::ClipProperties properties;
    // While streaming:
    std::unique_ptr<clip::ClipSession> session;
    GstVideoInfo info{};
    media::RasterCoding colour{};
    media::RepeatedFrames pictures;
    int64_t lengthFrames = 0;
    int64_t nextFrame = 0;
    int64_t endFrame = 0;
    bool discont = true;
    // The stream's length, for duration queries from any thread.
    std::atomic<GstClockTime> duration{GST_CLOCK_TIME_NONE};
    std::optional<std::pair<GstClockTime, GstClockTime>> pendingSeek{{0, GST_CLOCK_TIME_NONE}};
};

}  // namespace
}  // namespace barsandtone::gstreamer

struct BarsAndToneVideoSrc {
    GstPushSrc parent;
    barsandtone::gstreamer::State* state;
};
struct BarsAndToneVideoSrcClass {
    GstPushSrcClass parent_class;
};

G_DEFINE_TYPE(BarsAndToneVideoSrc, barsandtone_video_src, GST_TYPE_PUSH_SRC)

namespace barsandtone::gstreamer {
namespace {

State& StateOf(gpointer object) {
    return *reinterpret_cast<BarsAndToneVideoSrc*>(object)->state;
}

const char* ColorimetryOf(const media::RasterCoding& colour) {
    return colour.matrix == YCbCrMatrix::kBt709 ? GST_VIDEO_COLORIMETRY_BT709
                                                : GST_VIDEO_COLORIMETRY_BT601;
}

GstClockTime TimeOfFrame(int64_t frame, const GstVideoInfo& info) {
    return gst_util_uint64_scale(static_cast<guint64>(frame),
                                 static_cast<guint64>(info.fps_d) * GST_SECOND,
                                 static_cast<guint64>(info.fps_n));
}

GstCaps* Fixate(GstBaseSrc* source, GstCaps* caps) {
    caps = gst_caps_make_writable(caps);
    caps = gst_caps_truncate(caps);
    GstStructure* structure = gst_caps_get_structure(caps, 0);
    gst_structure_fixate_field_nearest_int(structure, "width", 1920);
    gst_structure_fixate_field_nearest_int(structure, "height", 1080);
    gst_structure_fixate_field_nearest_fraction(structure, "framerate", 25, 1);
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
    return GST_BASE_SRC_CLASS(barsandtone_video_src_parent_class)->fixate(source, caps);
}

gboolean SetCaps(GstBaseSrc* source, GstCaps* caps) {
    State& state = StateOf(source);
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps)) return FALSE;
    const media::RasterCoding& colour = media::CodingOf(info.width, info.height);
    if (info.width % 2 != 0 || info.fps_n <= 0 || info.fps_d <= 0) {
        PostError(GST_ELEMENT(source), "the pictures need an even width and a frame rate");
        return FALSE;
    }
    const GstVideoColorMatrix matrix = colour.matrix == YCbCrMatrix::kBt709
                                           ? GST_VIDEO_COLOR_MATRIX_BT709
                                           : GST_VIDEO_COLOR_MATRIX_BT601;
    if (info.colorimetry.matrix != matrix) {
        const std::string what = "the pictures of this raster are coded in " +
                                 std::string(ColorimetryOf(colour)) +
                                 ", not in the colorimetry asked for";
        PostError(GST_ELEMENT(source), what.c_str());
        return FALSE;
    }
    GST_OBJECT_LOCK(source);
    const gstreamer::ClipProperties properties = state.properties;
    GST_OBJECT_UNLOCK(source);
    try {
        state.session = MakeClipSession(properties, clip::ClipRequest{}.sampleRate);
    } catch (const std::exception& error) {
        PostError(GST_ELEMENT(source), error.what());
        return FALSE;
    }
    state.info = info;
    state.colour = colour;
    state.lengthFrames =
        LengthInUnits(properties, state.session->TheClip(), info.fps_n, info.fps_d);
    state.endFrame = state.lengthFrames;
    state.duration = TimeOfFrame(state.lengthFrames, info);
    return TRUE;
}

int64_t FrameAt(GstClockTime time, const GstVideoInfo& info) {
    // The first frame whose timestamp (rounded down) is at or after `time`.
    return static_cast<int64_t>(gst_util_uint64_scale_ceil(
        time, static_cast<guint64>(info.fps_n), static_cast<guint64>(info.fps_d) * GST_SECOND));
}

void ApplySeek(State& state) {
    if (!state.pendingSeek) return;
    const auto [start, stop] = *state.pendingSeek;
    state.nextFrame = FrameAt(start, state.info);
    state.endFrame = GST_CLOCK_TIME_IS_VALID(stop)
                         ? std::min(state.lengthFrames, FrameAt(stop, state.info))
                         : state.lengthFrames;
    state.pendingSeek.reset();
    state.discont = true;
}

// GStreamer's UYVY reserves no codes: its bytes are plain Code8.
using media::Code8;

// The picture into the mapped frame in the negotiated format.
void WritePicture(const media::Picture422& picture, GstVideoFrame& frame) {
    const int32_t width = picture.width;
    for (int32_t line = 0; line < picture.height; ++line) {
        const auto planeLine = [&frame, line](int plane) {
            return static_cast<guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane)) +
                   static_cast<std::ptrdiff_t>(line) * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane);
        };
        const uint16_t* y = &picture.y[picture.LumaIndex(0, line)];
        const uint16_t* cb = &picture.cb[picture.ChromaIndex(0, line)];
        const uint16_t* cr = &picture.cr[picture.ChromaIndex(0, line)];
        switch (GST_VIDEO_FRAME_FORMAT(&frame)) {
            case GST_VIDEO_FORMAT_I422_10LE:
                std::copy(y, y + width, reinterpret_cast<uint16_t*>(planeLine(0)));
                std::copy(cb, cb + width / 2, reinterpret_cast<uint16_t*>(planeLine(1)));
                std::copy(cr, cr + width / 2, reinterpret_cast<uint16_t*>(planeLine(2)));
                break;
            case GST_VIDEO_FORMAT_UYVY: {
                guint8* out = planeLine(0);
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
                const auto lumaAt = [&](int32_t x) { return uint32_t{y[std::min(x, width - 1)]}; };
                const auto cbAt = [&](int32_t k) {
                    return uint32_t{cb[std::min(k, width / 2 - 1)]};
                };
                const auto crAt = [&](int32_t k) {
                    return uint32_t{cr[std::min(k, width / 2 - 1)]};
                };
                for (int32_t x = 0; x < width; x += 6, out += 16) {
                    const int32_t k = x / 2;
                    const uint32_t words[4] = {
                        cbAt(k) | lumaAt(x) << 10 | crAt(k) << 20,
                        lumaAt(x + 1) | cbAt(k + 1) << 10 | lumaAt(x + 2) << 20,
                        crAt(k + 1) | lumaAt(x + 3) << 10 | cbAt(k + 2) << 20,
                        lumaAt(x + 4) | crAt(k + 2) << 10 | lumaAt(x + 5) << 20,
                    };
                    for (int w = 0; w < 4; ++w) GST_WRITE_UINT32_LE(out + 4 * w, words[w]);
                }
                break;
            }
        }
    }
}

GstFlowReturn Create(GstPushSrc* source, GstBuffer** buffer) {
    State& state = StateOf(source);
    if (!state.session) return GST_FLOW_NOT_NEGOTIATED;
    ApplySeek(state);
    if (state.nextFrame >= state.endFrame) return GST_FLOW_EOS;
    GstBuffer* out = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&state.info), nullptr);
    try {
        const FramePixels pixels = state.session->Source().Frame(
            state.info.width, state.info.height, clip::PixelFormatWithBars(state.colour.sd));
        const media::Picture422& picture = state.pictures.PictureOf(pixels, state.colour.matrix);
        GstVideoFrame frame;
        gst_video_frame_map(&frame, &state.info, out, GST_MAP_WRITE);
        WritePicture(picture, frame);
        gst_video_frame_unmap(&frame);
    } catch (const std::exception& error) {
        gst_buffer_unref(out);
        PostError(GST_ELEMENT(source), error.what());
        return GST_FLOW_ERROR;
    }
    const int64_t n = state.nextFrame;
    GST_BUFFER_OFFSET(out) = static_cast<guint64>(n);
    GST_BUFFER_OFFSET_END(out) = static_cast<guint64>(n + 1);
    GST_BUFFER_PTS(out) = TimeOfFrame(n, state.info);
    GST_BUFFER_DURATION(out) = TimeOfFrame(n + 1, state.info) - GST_BUFFER_PTS(out);
    if (state.discont) GST_BUFFER_FLAG_SET(out, GST_BUFFER_FLAG_DISCONT);
    state.discont = false;
    state.nextFrame = n + 1;
    *buffer = out;
    return GST_FLOW_OK;
}

gboolean Query(GstBaseSrc* source, GstQuery* query) {
    if (GST_QUERY_TYPE(query) == GST_QUERY_DURATION) {
        GstFormat format = GST_FORMAT_UNDEFINED;
        gst_query_parse_duration(query, &format, nullptr);
        const GstClockTime duration = StateOf(source).duration;
        if (format == GST_FORMAT_TIME && GST_CLOCK_TIME_IS_VALID(duration)) {
            gst_query_set_duration(query, GST_FORMAT_TIME, static_cast<gint64>(duration));
            return TRUE;
        }
    }
    return GST_BASE_SRC_CLASS(barsandtone_video_src_parent_class)->query(source, query);
}

gboolean IsSeekable(GstBaseSrc* /*source*/) {
    return TRUE;
}

gboolean DoSeek(GstBaseSrc* source, GstSegment* segment) {
    if (segment->rate < 0.0) return FALSE;  // forwards only
    segment->time = segment->start;
    StateOf(source).pendingSeek.emplace(segment->position, segment->stop);
    return TRUE;
}

gboolean Stop(GstBaseSrc* source) {
    State& state = StateOf(source);
    state.session.reset();
    state.duration = GST_CLOCK_TIME_NONE;
    state.pendingSeek.emplace(0, GST_CLOCK_TIME_NONE);
    return TRUE;
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* property) {
    State& state = StateOf(object);
    GST_OBJECT_LOCK(object);
    const bool known = SetClipProperty(state.properties, id, value);
    const bool live = state.properties.isLive;
    GST_OBJECT_UNLOCK(object);
    if (id == kIsLiveProperty) gst_base_src_set_live(GST_BASE_SRC(object), live);
    if (!known) G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* property) {
    State& state = StateOf(object);
    GST_OBJECT_LOCK(object);
    const bool known = GetClipProperty(state.properties, id, value);
    GST_OBJECT_UNLOCK(object);
    if (!known) G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
}

void Finalize(GObject* object) {
    delete &StateOf(object);
    G_OBJECT_CLASS(barsandtone_video_src_parent_class)->finalize(object);
}

}  // namespace

GType VideoSourceType() {
    return barsandtone_video_src_get_type();
}

}  // namespace barsandtone::gstreamer

static void barsandtone_video_src_class_init(BarsAndToneVideoSrcClass* klass) {
    using namespace barsandtone::gstreamer;
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    objectClass->set_property = SetProperty;
    objectClass->get_property = GetProperty;
    objectClass->finalize = Finalize;
    InstallClipProperties(objectClass);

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
    baseClass->is_seekable = IsSeekable;
    baseClass->query = Query;
    baseClass->do_seek = DoSeek;
    baseClass->get_times = LiveBufferTimes;
    baseClass->stop = Stop;
    GST_PUSH_SRC_CLASS(klass)->create = Create;
}

static void barsandtone_video_src_init(BarsAndToneVideoSrc* source) {
    source->state = new barsandtone::gstreamer::State;
    gst_base_src_set_format(GST_BASE_SRC(source), GST_FORMAT_TIME);
}
