#include <cstring>
#include <optional>
#include <vector>

#include "Leader/DeliverySections.h"
#include "Leader/LeaderPlan.h"
#include "Leader/Section.h"
#include "Media/FrameToPicture422.h"

namespace barsandtone::leader {
namespace {

// The module's bars and tone: every frame and every frame's span of samples
// asked of the module, as a host asks. Only a frame whose pixels differ from
// the one before is converted again.
class BarsAndTone final : public ISection {
  public:
    explicit BarsAndTone(const SectionInputs& inputs)
        : mPlan(inputs.plan), mSource(inputs.clips.front()->Source()) {
        for (clip::ClipSession* const clip : inputs.clips) mSources.push_back(&clip->Source());
    }

    const media::Picture422& NextPicture(bool& repeats) override {
        const FramePixels pixels =
            mSource.Frame(mPlan.streams.width, mPlan.streams.height, mPlan.pixelFormat);
        repeats = mPicture && SameAsLast(pixels);
        if (!repeats) {
            mPicture = media::Picture422FromFrame(pixels, mPlan.matrix);
            KeepLast(pixels);
        }
        return *mPicture;
    }

    std::span<const int32_t> Sound(int64_t start, uint32_t count) override {
        InterleaveGroups(mPlan.groups, mSources, start, count, mCodes);
        return mCodes;
    }

  private:
    static const std::byte* MemoryLine(const FramePixels& pixels, int32_t line) {
        return pixels.memory + line * pixels.rowBytes;
    }

    bool SameAsLast(const FramePixels& pixels) const {
        const std::size_t lineBytes = pixels.lineBytes;
        for (int32_t line = 0; line < pixels.height; ++line) {
            if (std::memcmp(MemoryLine(pixels, line), mLast.data() + line * lineBytes, lineBytes) !=
                0) {
                return false;
            }
        }
        return true;
    }

    void KeepLast(const FramePixels& pixels) {
        const std::size_t lineBytes = pixels.lineBytes;
        mLast.resize(lineBytes * static_cast<std::size_t>(pixels.height));
        for (int32_t line = 0; line < pixels.height; ++line) {
            std::memcpy(mLast.data() + line * lineBytes, MemoryLine(pixels, line), lineBytes);
        }
    }

    const LeaderPlan& mPlan;
    clip::ClipSource& mSource;                // of the pictures
    std::vector<clip::ClipSource*> mSources;  // one a group
    std::vector<std::byte> mLast;             // the pixels of the last frame, line after line
    std::optional<media::Picture422> mPicture;
    std::vector<int32_t> mCodes;
};

// Black (Y' 64, C' 512) and digital silence.
class BlackAndSilence final : public ISection {
  public:
    explicit BlackAndSilence(const SectionInputs& inputs)
        : mPicture(inputs.plan.streams.width, inputs.plan.streams.height),
          mChannels(static_cast<std::size_t>(inputs.plan.streams.channelCount)) {}

    const media::Picture422& NextPicture(bool& repeats) override {
        repeats = !mFirst;
        mFirst = false;
        return mPicture;
    }

    std::span<const int32_t> Sound(int64_t, uint32_t count) override {
        mCodes.assign(static_cast<std::size_t>(count) * mChannels, 0);
        return mCodes;
    }

  private:
    const media::Picture422 mPicture;
    std::size_t mChannels;
    bool mFirst = true;
    std::vector<int32_t> mCodes;
};

template <class Section>
std::unique_ptr<ISection> Make(const SectionInputs& inputs) {
    return std::make_unique<Section>(inputs);
}

// clang-format off
constexpr SectionKind kSectionKinds[] = {
    //  name    length option      in the help          default black  counts down  class
    {"bars",  "--bars-seconds",  "bars and tone",       60.0,  false, false, Make<BarsAndTone>},
    {"black", "--black-seconds", "black and silence",   30.0,  true,  false, Make<BlackAndSilence>},
    {"slate", "",                "an ident card, silent", 0.0,  false, false, MakeSlate},
    {"countdown", "",            "numerals to 3, the flash and pop at 2", 0.0, false, true, MakeCountdown},
};
// clang-format on

}  // namespace

std::span<const SectionKind> SectionKinds() {
    return kSectionKinds;
}

const SectionKind* SectionKindNamed(std::string_view name) {
    for (const SectionKind& kind : kSectionKinds) {
        if (kind.name == name) return &kind;
    }
    return nullptr;
}

}  // namespace barsandtone::leader
