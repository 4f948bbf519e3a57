// The MLT producer "barsandtone": the module's clip as an MLT clip. Frames
// and each frame position's samples come from the clip source, converted to
// what the consumer asks for; the clip is made again when a property or the
// sample rate changes.

#include <framework/mlt.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Base/ChannelLayout.h"
#include "Base/HostErrors.h"
#include "Clip/ClipSession.h"
#include "Clip/IdentificationFormats.h"
#include "Clip/ModuleFile.h"
#include "Clip/PixelFormats.h"
#include "Media/EightBitCodes.h"
#include "Media/FrameToRgb.h"
#include "Media/PcmSamples.h"
#include "Media/Raster.h"
#include "Media/RepeatedFrames.h"

namespace barsandtone::mlt {
namespace {

constexpr const char* kMetadataFile = "producer_barsandtone.yml";
// Until a consumer asks for sound: the rate the host's own commands default to.
constexpr int kFirstSampleRate = 48000;

// What the clip is made from: the producer's properties and the sample rate.
struct ClipKey {
    clip::ClipRequest request;
    clip::DialogChoices choices;

    // Compares the six fields that KeyOf fills. A setting added there must be compared here too,
    // or a change to it would leave the old clip in use.
    bool operator==(const ClipKey& other) const {
        return request.moduleFile == other.request.moduleFile &&
               request.sampleRate == other.request.sampleRate &&
               request.channelCount == other.request.channelCount &&
               choices.frequencyHz == other.choices.frequencyHz &&
               choices.levelDbfs == other.choices.levelDbfs &&
               choices.identifyAs == other.choices.identifyAs;
    }
};

// An unset property gives nullopt instead of the 0 that MLT would return, so an explicit 0 stays
// distinct from no choice.
std::optional<double> NumberProperty(mlt_properties properties, const char* name) {
    if (mlt_properties_get(properties, name) == nullptr) return std::nullopt;
    return mlt_properties_get_double(properties, name);
}

// Unset means stereo. Names are tried before numbers; text that MLT cannot read as a number comes
// back as 0, which the range check refuses.
int32_t ChannelsProperty(mlt_properties properties) {
    const char* text = mlt_properties_get(properties, "channels");
    if (text == nullptr) return 2;
    if (const std::optional<int32_t> count = ChannelCountNamed(text)) return *count;
    const int count = mlt_properties_get_int(properties, "channels");
    if (count < 1 || count > 32) {
        throw UsageError("channels must be mono, stereo, 5.1, 7.1 or a count 1 to 32, not \"" +
                         std::string(text) + "\"");
    }
    return count;
}

ClipKey KeyOf(mlt_properties properties, int sampleRate) {
    ClipKey key;
    const char* module = mlt_properties_get(properties, "module");
    key.request.moduleFile = module != nullptr && *module != '\0'
                                 ? clip::ModuleFileToLoad(module)
                                 : clip::ModuleFileBesideLibraryAt(reinterpret_cast<void*>(&KeyOf));
    key.request.sampleRate = static_cast<float>(sampleRate);
    key.request.channelCount = ChannelsProperty(properties);
    key.choices.frequencyHz = NumberProperty(properties, "frequency");
    key.choices.levelDbfs = NumberProperty(properties, "level");
    if (const char* identify = mlt_properties_get(properties, "identify")) {
        key.choices.identifyAs = clip::IdentificationChoice(identify);
    }
    return key;
}

// One producer's clip, shared by the threads a consumer renders frames in.
class ProducerClip {
  public:
    // Runs `work` with the clip of the producer's properties at `sampleRate`
    // (0: the rate of the clip made last), made again when they changed. An
    // error is logged once however many frames meet it, and settings that
    // failed are not tried again until a property changes. Returns 0, or 1
    // after an error.
    template <class Work>
    int WithSession(mlt_producer producer, int sampleRate, const Work& work) {
        // Held for the whole of `work`, so a producer's frames are rendered one at a time and
        // neither the session nor the pictures are used by two threads at once.
        const std::lock_guard lock(mMutex);
        try {
            // Read inside the try block, so a bad property value is logged like a clip that cannot
            // be made. It is not stored in mFailedKey, because no key exists yet.
            const ClipKey key =
                KeyOf(MLT_PRODUCER_PROPERTIES(producer), sampleRate > 0 ? sampleRate : Rate());
            if (mFailedKey && *mFailedKey == key) return 1;
            // The session and its key are set and cleared together, so a session implies a key to
            // compare.
            if (!mSession || !(*mKey == key)) {
                // The old clip goes before the new one is made. The two never exist side by side,
                // and a failure leaves no session instead of one that does not match the
                // properties.
                mSession.reset();
                mKey.reset();
                try {
                    mSession = std::make_unique<clip::ClipSession>(key.request, key.choices);
                } catch (const std::exception&) {
                    mFailedKey = key;
                    // Passed on to the outer handler, which logs it and returns 1.
                    throw;
                }
                mKey = key;
                mFailedKey.reset();
            }
            // An error from `work` is also logged below, but it does not mark the key as failed,
            // so the next frame tries again with the same session.
            work(*mSession);
            return 0;
        } catch (const std::exception& error) {
            // Compares the text, so an error with a different message is still logged.
            if (error.what() != mLastError) {
                mlt_log_error(MLT_PRODUCER_SERVICE(producer), "%s\n", error.what());
                mLastError = error.what();
            }
            return 1;
        }
    }

    // The pictures of the clip's frames. [the producer's lock held, in work]
    media::RepeatedFrames& Pictures() { return mPictures; }

  private:
    // The rate for callers that name none. While there is no clip, as after a failed attempt, it
    // is the first rate again.
    int Rate() const {
        return mKey ? static_cast<int>(mKey->request.sampleRate) : kFirstSampleRate;
    }

    std::mutex mMutex;
    std::optional<ClipKey> mKey;
    std::unique_ptr<clip::ClipSession> mSession;
    // The settings that last failed to make a clip; cleared once a clip is made.
    std::optional<ClipKey> mFailedKey;
    std::string mLastError;
    media::RepeatedFrames mPictures;
};

// Create sets the child pointer before it hands the producer out, and the producer owns the clip
// through it until Close.
ProducerClip& ClipOf(mlt_producer producer) {
    return *static_cast<ProducerClip*>(producer->child);
}

// The 4:2:2 picture in MLT's packed 8-bit (Y0 Cb Y1 Cr) or planar 16-bit
// form; MLT's yuv422 reserves no codes, so its bytes are plain Code8.
void Write422(const media::Picture422& picture, mlt_image_format format, uint8_t* image) {
    const auto pixels = static_cast<std::size_t>(picture.width) * picture.height;
    if (format == mlt_image_yuv422) {
        for (std::size_t i = 0; i < pixels; i += 2) {
            const std::size_t chroma = i / 2;
            image[2 * i] = media::Code8(picture.y[i]);
            image[2 * i + 1] = media::Code8(picture.cb[chroma]);
            image[2 * i + 2] = media::Code8(picture.y[i + 1]);
            image[2 * i + 3] = media::Code8(picture.cr[chroma]);
        }
        return;
    }
    auto* planes = reinterpret_cast<uint16_t*>(image);
    const auto toWord = [](uint16_t code10) { return static_cast<uint16_t>(code10 << 6); };
    std::transform(picture.y.begin(), picture.y.end(), planes, toWord);
    std::transform(picture.cb.begin(), picture.cb.end(), planes + pixels, toWord);
    std::transform(picture.cr.begin(), picture.cr.end(), planes + pixels + pixels / 2, toWord);
}

void WriteRgb(const RgbImage& rgb, mlt_image_format format, uint8_t* image) {
    const int step = format == mlt_image_rgba ? 4 : 3;
    for (int32_t y = 0; y < rgb.Height(); ++y) {
        // The output pointer runs on from row to row, as the image has no padding between rows.
        for (int32_t x = 0; x < rgb.Width(); ++x, image += step) {
            const Rgb8& pixel = rgb.At(x, y);
            image[0] = pixel.r;
            image[1] = pixel.g;
            image[2] = pixel.b;
            if (step == 4) image[3] = 255;
        }
    }
}

int GetImage(mlt_frame frame, uint8_t** buffer, mlt_image_format* format, int* width, int* height,
             int /*writable*/) {
    auto* producer = static_cast<mlt_producer>(mlt_frame_pop_service(frame));
    const mlt_profile profile = mlt_service_profile(MLT_PRODUCER_SERVICE(producer));
    if (*width <= 0) *width = profile->width;
    if (*height <= 0) *height = profile->height;
    // MLT converts what it asks for beyond these from the nearest of them.
    if (*format != mlt_image_rgb && *format != mlt_image_rgba && *format != mlt_image_yuv422p16) {
        *format = mlt_image_yuv422;
    }
    ProducerClip& producerClip = ClipOf(producer);
    return producerClip.WithSession(producer, 0, [&](clip::ClipSession& session) {
        // The project's raster decides the bars, whatever size a preview asks for.
        const media::RasterCoding& raster = media::CodingOf(profile->width, profile->height);
        const FramePixels pixels =
            session.Source().Frame(*width, *height, clip::PixelFormatWithBars(raster.sd));
        const int size = mlt_image_format_size(*format, *width, *height, nullptr);
        auto* image = static_cast<uint8_t*>(mlt_pool_alloc(size));
        mlt_frame_set_image(frame, image, size, mlt_pool_release);
        if (*format == mlt_image_rgb || *format == mlt_image_rgba) {
            WriteRgb(media::RgbFromFrame(pixels), *format, image);
        } else {
            Write422(producerClip.Pictures().PictureOf(pixels, raster.matrix), *format, image);
        }
        *buffer = image;
        mlt_properties_set_int(MLT_FRAME_PROPERTIES(frame), "colorspace",
                               raster.matrix == YCbCrMatrix::kBt709 ? 709 : 601);
    });
}

// The module's channels in file order, in MLT's sample format.
void WriteSamples(std::span<const std::vector<float>> module, std::size_t samples,
                  const std::vector<int>& moduleChannelAt, mlt_audio_format format, void* buffer) {
    // The output channel count is the size of the map, and entry c says which module channel goes
    // to output channel c.
    const std::size_t channels = moduleChannelAt.size();
    // Integers carry the samples rounded to 24 bits (16 for s16), as the host's files do.
    const auto code32 = [](float sample) { return media::ToPcmCode(sample, 24) * 256; };
    const auto code16 = [](float sample) {
        return static_cast<int16_t>(media::ToPcmCode(sample, 16));
    };
    // Planar output holds one block per channel: with 1920 samples, channel 1 starts at element
    // 1920.
    const auto planar = [&](auto* out, auto convert) {
        for (std::size_t c = 0; c < channels; ++c) {
            const std::vector<float>& source = module[static_cast<std::size_t>(moduleChannelAt[c])];
            std::transform(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(samples),
                           out + c * samples, convert);
        }
    };
    const auto interleaved = [&](auto* out, auto convert) {
        using Sample = std::remove_pointer_t<decltype(out)>;
        // Interleave fills a vector, so the samples are gathered here first and then copied to
        // MLT's buffer.
        std::vector<Sample> words;
        media::Interleave(module, samples, moduleChannelAt, words, convert);
        std::copy(words.begin(), words.end(), out);
    };
    const auto same = [](float sample) { return sample; };
    switch (format) {
        case mlt_audio_float: planar(static_cast<float*>(buffer), same); break;
        case mlt_audio_s32: planar(static_cast<int32_t*>(buffer), code32); break;
        case mlt_audio_f32le: interleaved(static_cast<float*>(buffer), same); break;
        case mlt_audio_s32le: interleaved(static_cast<int32_t*>(buffer), code32); break;
        // Means s16: GetAudio has already replaced formats other than the five handled here.
        default: interleaved(static_cast<int16_t*>(buffer), code16); break;
    }
}

int GetAudio(mlt_frame frame, void** buffer, mlt_audio_format* format, int* frequency,
             int* channels, int* samples) {
    auto* producer = static_cast<mlt_producer>(mlt_frame_pop_audio(frame));
    const double fps = mlt_producer_get_fps(producer);
    const mlt_position position = mlt_frame_get_position(frame);
    if (*frequency <= 0) *frequency = kFirstSampleRate;
    // The count depends on the position when a frame is not a whole number of samples: at
    // 30000/1001 frames per second and 48000 Hz it is 1601.6, so frames differ in length.
    if (*samples <= 0) {
        *samples = mlt_audio_calculate_frame_samples(static_cast<float>(fps), *frequency, position);
    }
    // A format that WriteSamples does not write is replaced by float, and the caller learns of it
    // through `format`.
    if (*format != mlt_audio_float && *format != mlt_audio_s32 && *format != mlt_audio_f32le &&
        *format != mlt_audio_s32le && *format != mlt_audio_s16) {
        *format = mlt_audio_float;
    }
    // The rate is part of the clip's key, so a request at another rate makes the clip again before
    // its samples are read.
    return ClipOf(producer).WithSession(producer, *frequency, [&](clip::ClipSession& session) {
        *channels = session.TheClip().ChannelCount();
        // Where MLT counts this frame's samples from, so that frames follow on exactly.
        const int64_t start =
            mlt_audio_calculate_samples_to_position(static_cast<float>(fps), *frequency, position);
        const auto count = static_cast<uint32_t>(*samples);
        const std::span<const std::vector<float>> audio = session.Source().Audio(start, count);
        const int size = mlt_audio_format_size(*format, *samples, *channels);
        void* memory = mlt_pool_alloc(size);
        // As with pictures, the frame owns the memory before it is filled.
        mlt_frame_set_audio(frame, memory, *format, size, mlt_pool_release);
        WriteSamples(audio, count, LayoutForCount(*channels).moduleChannelAt, *format, memory);
        *buffer = memory;
    });
}

// Hands out a frame without rendering anything; GetImage and GetAudio do that when the consumer
// asks the frame for picture or sound.
int GetFrame(mlt_producer producer, mlt_frame_ptr frame, int /*index*/) {
    *frame = mlt_frame_init(MLT_PRODUCER_SERVICE(producer));
    const mlt_properties properties = MLT_FRAME_PROPERTIES(*frame);
    const mlt_profile profile = mlt_service_profile(MLT_PRODUCER_SERVICE(producer));
    // Must come before mlt_producer_prepare_next, which moves the producer on to its next
    // position.
    mlt_frame_set_position(*frame, mlt_producer_frame(producer));
    mlt_properties_set_int(properties, "progressive", 1);
    mlt_properties_set_double(properties, "aspect_ratio", mlt_profile_sar(profile));
    mlt_properties_set_int(properties, "meta.media.width", profile->width);
    mlt_properties_set_int(properties, "meta.media.height", profile->height);
    // MLT's frame stacks are last in, first out. The producer goes in first and the callback on
    // top, so MLT pops the callback and the callback then pops the producer. The audio stack below
    // follows the same order.
    mlt_frame_push_service(*frame, producer);
    mlt_frame_push_get_image(*frame, GetImage);
    mlt_frame_push_audio(*frame, producer);
    mlt_frame_push_audio(*frame, reinterpret_cast<void*>(GetAudio));
    mlt_producer_prepare_next(producer);
    return 0;
}

// A new length moves the out point with it, so that `length=N` alone lengthens the clip.
void PropertyChanged(mlt_properties properties, void* /*producer*/, mlt_event_data data) {
    const char* name = mlt_event_data_to_string(data);
    // Setting "out" below raises this event again, under that name, and this check ends it there.
    if (name == nullptr || std::strcmp(name, "length") != 0) return;
    const mlt_position length = mlt_properties_get_position(properties, "length");
    if (length > 0) mlt_properties_set_position(properties, "out", length - 1);
}

void Close(void* object) {
    auto* producer = static_cast<mlt_producer>(object);
    delete &ClipOf(producer);
    // mlt_producer_close calls the producer's own close function if there is one, so it is cleared
    // first to keep this function from being entered again.
    producer->close = nullptr;
    mlt_producer_close(producer);
    // mlt_producer_new allocates with the C allocator, and mlt_producer_close leaves the structure
    // itself to its owner.
    std::free(producer);
}

void* Create(mlt_profile profile, mlt_service_type /*type*/, const char* /*id*/, const void* arg) {
    mlt_producer producer = mlt_producer_new(profile);
    if (producer == nullptr) return nullptr;
    // Owned through producer->child from the next line on, and deleted in Close.
    auto* producerClip = new ProducerClip;
    producer->child = producerClip;
    producer->get_frame = GetFrame;
    producer->close = Close;
    const mlt_properties properties = MLT_PRODUCER_PROPERTIES(producer);
    // "barsandtone:FILE" names the module file.
    const auto* resource = static_cast<const char*>(arg);
    // Set before the clip is made below, since KeyOf reads the file from this property.
    if (resource != nullptr && *resource != '\0')
        mlt_properties_set(properties, "module", resource);
    // The default length is the clip's: made once here, which also refuses a
    // module that cannot be loaded before anything plays.
    mlt_position frames = 0;
    const int failed =
        producerClip->WithSession(producer, kFirstSampleRate, [&](clip::ClipSession& session) {
            const clip::Clip& clip = session.TheClip();
            // Rounded down so that the last frame lies wholly within the clip: 480000 samples at
            // 48000 Hz and 30000/1001 frames per second make 299.7 frames, so 299.
            frames =
                static_cast<mlt_position>(std::floor(static_cast<double>(clip.DurationSamples()) *
                                                     mlt_profile_fps(profile) / clip.SampleRate()));
        });
    // WithSession has already logged the reason. Close frees both the clip and the producer, so
    // nothing remains for the caller to release.
    if (failed != 0) {
        Close(producer);
        return nullptr;
    }
    // A clip shorter than one frame still gets one, which keeps the out point from becoming -1.
    frames = std::max<mlt_position>(frames, 1);
    mlt_properties_set_position(properties, "length", frames);
    mlt_properties_set_position(properties, "out", frames - 1);
    mlt_properties_set(properties, "resource", resource != nullptr ? resource : "");
    mlt_properties_set_int(properties, "seekable", 1);
    // Added after the length and out point are set above, so only later changes reach
    // PropertyChanged.
    mlt_events_listen(properties, producer, "property-changed", PropertyChanged);
    return producer;
}

mlt_properties Metadata(mlt_service_type /*type*/, const char* /*id*/, void* /*data*/) {
    // MLT calls this from C, which an exception must not enter, so a failed lookup becomes null.
    try {
        const std::string file =
            (clip::ModuleFileBesideLibraryAt(reinterpret_cast<void*>(&Metadata)).parent_path() /
             kMetadataFile)
                .string();
        return mlt_properties_parse_yaml(file.c_str());
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace
}  // namespace barsandtone::mlt

// MLT looks this entry point up by name after loading the library, so it needs C linkage and must
// stay visible even where symbols are hidden by default.
extern "C" __attribute__((visibility("default"))) MLT_REPOSITORY {
    using namespace barsandtone::mlt;
    MLT_REGISTER(mlt_service_producer_type, "barsandtone", Create);
    MLT_REGISTER_METADATA(mlt_service_producer_type, "barsandtone", Metadata, nullptr);
}
