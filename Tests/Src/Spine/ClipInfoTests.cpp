// DescribeClip and the private settings copy, through the built module.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "RecordBytes.h"
#include "TheModule.h"

namespace {

using testsupport::ByValue;
using testsupport::ExpectUntouchedOutside;
using testsupport::kClipInfoWrites;
using testsupport::Patterned;
using testsupport::TheModule;

// Runs DescribeClip on a patterned record, checks the fixed values and the
// untouched bytes, and hands back the record; the caller releases the copy.
ClipInfoRecord Describe(const ToneSettings* stored, float proposedRate) {
    ClipInfoRecord record = Patterned<ClipInfoRecord>();
    record.storedSettings = stored;
    record.audioSampleRate = proposedRate;
    // Taken after both inputs are set, so that any difference found later was made by the call.
    const ClipInfoRecord before = record;
    EXPECT_EQ(TheModule().DescribeClip(record), 0);
    ExpectUntouchedOutside(before, record, kClipInfoWrites);
    EXPECT_EQ(ByValue(record.fixedAt0), 1);
    EXPECT_EQ(ByValue(record.fixedAt1), 1);
    EXPECT_EQ(ByValue(record.fixedAt12), 24);
    EXPECT_EQ(ByValue(record.fixedAt22), 5);
    EXPECT_EQ(ByValue(record.fixedAt31), 1);
    EXPECT_EQ(ByValue(record.fixedAt32), 2);
    EXPECT_EQ(ByValue(record.fixedAt182), 6);
    // Reported here but not fatal: the record still goes back to the caller, and the tests then
    // read through this pointer.
    EXPECT_NE(ByValue(record.privateSettings), nullptr);
    return record;
}

// Compares the whole representation, so float fields must agree in their bits and a NaN matches an
// identical NaN.
bool SameBytes(const ToneSettings& a, const ToneSettings& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(DescribeClip, WithoutStoredRecordUsesDefaultsAtTheProposedRate) {
    struct Case {
        float rate;
        int64_t duration;
    };
    // The expected duration is five times the rate: 44100 gives 220500. For 22050.5 the product is
    // 110252.5 and the whole number 110252 is expected.
    for (const Case& c : {Case{44100.0f, 220500}, Case{96000.0f, 480000}, Case{48000.0f, 240000},
                          Case{22050.5f, 110252}}) {
        const ClipInfoRecord record = Describe(nullptr, c.rate);
        // Only the rate may differ from the defaults, and it has to be the one proposed in the
        // record.
        ToneSettings expected = kDefaultToneSettings;
        expected.sampleRate = c.rate;
        // Copied out by value, so the comparison works on a local while the block itself is
        // released at the end of the loop body.
        const ToneSettings copy = *record.privateSettings;
        EXPECT_TRUE(SameBytes(copy, expected)) << c.rate;
        EXPECT_EQ(ByValue(record.audioChannelCount), 2);
        EXPECT_EQ(std::bit_cast<uint32_t>(ByValue(record.audioSampleRate)),
                  std::bit_cast<uint32_t>(c.rate));
        EXPECT_EQ(ByValue(record.audioDuration), c.duration) << c.rate;
        EXPECT_EQ(TheModule().ReleaseSettingsCopy(record.privateSettings), 0);
    }
}

TEST(DescribeClip, ChannelTypeIsDerivedInTheCopyOnly) {
    struct Case {
        int32_t channelCount;
        int32_t storedType;
        int32_t expectedType;
    };
    // Six channels give type 3, two give type 2, and the other counts here, including 0, -6 and
    // 64, give type 1. Each stored type differs from the expected one, so merely copying it would
    // fail.
    for (const Case& c : {Case{6, 1, 3}, Case{2, 3, 2}, Case{8, 2, 1}, Case{1, 2, 1}, Case{0, 2, 1},
                          Case{-6, 3, 1}, Case{64, 3, 1}}) {
        ToneSettings stored = kDefaultToneSettings;
        stored.channelCount = c.channelCount;
        stored.channelType = c.storedType;
        const ToneSettings storedBefore = stored;
        const ClipInfoRecord record = Describe(&stored, 44100.0f);
        EXPECT_EQ(ByValue(record.privateSettings->channelType), c.expectedType) << c.channelCount;
        // The count itself is reported as stored, even when it is zero or negative.
        EXPECT_EQ(ByValue(record.audioChannelCount), c.channelCount);
        // The derived type must go into the private copy; the caller's settings may not change.
        EXPECT_TRUE(SameBytes(stored, storedBefore));
        TheModule().ReleaseSettingsCopy(record.privateSettings);
    }
}

TEST(DescribeClip, StoredRecordIsCopiedWholeWithoutValidation) {
    const ToneSettings stored{7, 32000.0f, 9, 2, -1, 123.5f, 2.0f, 100};
    const ClipInfoRecord record = Describe(&stored, 96000.0f);
    ToneSettings expected = stored;
    // The channel type is the one field that may differ from the stored record; the rest must come
    // through as given.
    expected.channelType = kChannelTypeStereo;
    EXPECT_TRUE(SameBytes(*record.privateSettings, expected));
    // The stored 32000 wins over the proposed 96000, and the duration follows it: 32000 * 5 =
    // 160000.
    EXPECT_EQ(ByValue(record.audioSampleRate), 32000.0f);
    EXPECT_EQ(ByValue(record.audioDuration), 160000);
    TheModule().ReleaseSettingsCopy(record.privateSettings);
}

TEST(DescribeClip, RatesWithoutALengthReportNoDuration) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float rate;
        int64_t duration;
    };
    // NaN, the infinities and products beyond 64 bits, such as 1e30 * 5, give 0. A negative rate
    // keeps its sign, 1e-30 comes down to 0, and 1.8e18 * 5 still fits below the int64_t limit of
    // about 9.22e18.
    for (const Case& c :
         {Case{std::numeric_limits<float>::quiet_NaN(), 0}, Case{inf, 0}, Case{-inf, 0},
          Case{1e30f, 0}, Case{-1e30f, 0}, Case{0.0f, 0}, Case{-48000.0f, -240000}, Case{1e-30f, 0},
          Case{1.8e18f, 9000000202358128640}}) {
        ToneSettings stored = kDefaultToneSettings;
        stored.sampleRate = c.rate;
        // The proposed 48000 would give 240000, so a silent fallback from an unusable stored rate
        // would be noticed.
        const ClipInfoRecord record = Describe(&stored, 48000.0f);
        EXPECT_EQ(ByValue(record.audioDuration), c.duration) << c.rate;
        TheModule().ReleaseSettingsCopy(record.privateSettings);
    }
}

TEST(DescribeClip, EveryCallHandsOutItsOwnCopy) {
    ClipInfoRecord first = Describe(nullptr, 44100.0f);
    ClipInfoRecord second = Describe(nullptr, 96000.0f);
    // Both copies are alive at this point, so equal pointers would mean one shared block.
    ASSERT_NE(ByValue(first.privateSettings), ByValue(second.privateSettings));
    EXPECT_EQ(TheModule().ReleaseSettingsCopy(first.privateSettings), 0);
    // The other copy stays intact and usable.
    EXPECT_EQ(second.privateSettings->sampleRate, 96000.0f);
    // A copy handed out earlier serves as the stored settings here. Its 96000 must win over the
    // proposed 8000, and the result is a third block with a release of its own.
    ClipInfoRecord third = Describe(second.privateSettings, 8000.0f);
    EXPECT_EQ(third.privateSettings->sampleRate, 96000.0f);
    EXPECT_EQ(TheModule().ReleaseSettingsCopy(second.privateSettings), 0);
    EXPECT_EQ(TheModule().ReleaseSettingsCopy(third.privateSettings), 0);
}

}  // namespace
