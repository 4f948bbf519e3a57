// The dispatcher and the small handlers, through the built module's export.

#include <gtest/gtest.h>

#include "RecordBytes.h"
#include "TheModule.h"

namespace {

using testsupport::ExpectUntouched;
using testsupport::ExpectUntouchedOutside;
using testsupport::Patterned;
using testsupport::ReadAt;
using testsupport::TheModule;

// Raw bytes passed where a selector might expect a record, so that a write anywhere in the first
// 1024 bytes shows.
struct Scratch {
    uint8_t bytes[1024];
};

TEST(Dispatch, UnsupportedSelectorsAnswer3AndTouchNothing) {
    // The list mixes small numbers, larger and negative ones, and both ends of the int32_t range,
    // to catch a dispatcher that indexes or narrows the selector without a bound.
    for (int32_t selector :
         {1, 2, 3, 4, 6, 7, 8, 10, 26, 29, 36, 39, 48, 50, 1000, -1, INT32_MIN, INT32_MAX}) {
        Scratch first = Patterned<Scratch>(1), second = Patterned<Scratch>(2);
        const Scratch firstBefore = first, secondBefore = second;
        EXPECT_EQ(TheModule().Call(selector, reinterpret_cast<intptr_t>(&first),
                                   reinterpret_cast<intptr_t>(&second)),
                  3)
            << "selector " << selector;
        ExpectUntouched(firstBefore, first);
        ExpectUntouched(secondBefore, second);
        // Repeated with null arguments: the answer must come from the selector alone, before
        // either argument is used.
        EXPECT_EQ(TheModule().Call(selector, 0, 0), 3);
    }
}

TEST(Dispatch, FixedReplyAnswers100WithNullArguments) {
    // The raw selector call and the wrapper must agree on the reply.
    EXPECT_EQ(TheModule().Call(kFixedReply, 0, 0), 100);
    EXPECT_EQ(TheModule().FixedReply(), 100);
}

TEST(Dispatch, StandardParameterBlockIsNeverRead) {
    // A pointer that would fault if it were read.
    void* poisoned = reinterpret_cast<void*>(uintptr_t{0x10});
    EXPECT_EQ(TheModule().Call(kFixedReply, 0, 0, poisoned), 100);
    // Repeated with a handler that does write to a record, so the parameter block is shown to be
    // ignored there too.
    FlagsRecord flags = Patterned<FlagsRecord>();
    EXPECT_EQ(TheModule().Call(kDeclareFlags, reinterpret_cast<intptr_t>(&flags), 0, poisoned),
              400);
}

TEST(DeclareFlags, SetsFourFlagsAndLeavesTheRest) {
    FlagsRecord record = Patterned<FlagsRecord>();
    const FlagsRecord before = record;
    EXPECT_EQ(TheModule().DeclareFlags(record), 400);
    // The offsets are not one run: the four bytes at 40 lie between two flags and must keep their
    // pattern, which the check below confirms by leaving them out of its ranges.
    for (std::size_t offset : {28u, 32u, 36u, 44u}) EXPECT_EQ(ReadAt<int32_t>(&record, offset), 1);
    ExpectUntouchedOutside(before, record, {{28, 4}, {32, 4}, {36, 4}, {44, 4}});
}

TEST(ReleaseSettingsCopy, NullBlockFreesNothing) {
    // A copy handed out before stays readable and is released once, by the host.
    ToneSettings* const handedOut = TheModule().DescribeClip(nullptr, 44100.0f).privateSettings;
    // Stops the test here, since the next line dereferences the pointer.
    ASSERT_NE(handedOut, nullptr);
    // The snapshot must precede the null release, and the comparison must come before the real
    // release, after which the block may no longer be read.
    const ToneSettings copy = *handedOut;
    EXPECT_EQ(TheModule().ReleaseSettingsCopy(nullptr), 0);
    ExpectUntouched(copy, *handedOut);
    EXPECT_EQ(TheModule().ReleaseSettingsCopy(handedOut), 0);
}

TEST(DescribeType, IndexZeroWritesTypeCodeAndEmptyTexts) {
    TypeRecord record = Patterned<TypeRecord>();
    const TypeRecord before = record;
    EXPECT_EQ(TheModule().DescribeType(0, record), 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    // The code is checked byte by byte, which fixes its order in memory however the field is
    // declared.
    EXPECT_EQ(bytes[0], 'R');
    EXPECT_EQ(bytes[1], 'B');
    EXPECT_EQ(bytes[2], 'D');
    EXPECT_EQ(bytes[3], 'H');
    // For the texts at 12 and 268 only the first byte must be zero, which makes them empty strings
    // while the bytes behind keep their pattern. The 256 bytes from 300 to 555 must all be
    // cleared.
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(bytes[268], 0);
    for (std::size_t i = 300; i < 556; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
    ExpectUntouchedOutside(before, record, {{0, 4}, {12, 1}, {268, 1}, {300, 256}});
}

// The values 1 << 32 and 1 << 62 have 32 zero low bits. An index cut down to 32 bits would look
// like 0 and be answered as a valid one.
TEST(DescribeIndex, NonZeroIndexAnswers301AndTouchesNothing) {
    // The index is compared over its whole pointer width.
    for (intptr_t index : {intptr_t{1}, intptr_t{-1}, intptr_t{1} << 32, intptr_t{1} << 62}) {
        TypeRecord type = Patterned<TypeRecord>();
        const TypeRecord typeBefore = type;
        EXPECT_EQ(TheModule().DescribeType(index, type), 301);
        ExpectUntouched(typeBefore, type);

        PixelFormatRecord format = Patterned<PixelFormatRecord>();
        const PixelFormatRecord formatBefore = format;
        EXPECT_EQ(TheModule().DescribePixelFormat(index, format), 301);
        ExpectUntouched(formatBefore, format);
    }
}

TEST(DescribePixelFormat, IndexZeroOffersTheFloatFormat) {
    PixelFormatRecord record = Patterned<PixelFormatRecord>();
    const PixelFormatRecord before = record;
    EXPECT_EQ(TheModule().DescribePixelFormat(0, record), 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    EXPECT_EQ(bytes[8], 0x56);
    EXPECT_EQ(bytes[9], 0x55);
    EXPECT_EQ(bytes[10], 0x78);
    EXPECT_EQ(bytes[11], 0x37);
    // Only the four bytes from offset 8 may change, so a handler that cleared or filled the whole
    // record would fail.
    ExpectUntouchedOutside(before, record, {{8, 4}});
}

}  // namespace
