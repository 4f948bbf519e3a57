// The float-vector operations: statuses and the order of their checks, exact
// write extents at every alignment, and exact values on every path.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "Primitives/VectorOps.h"

namespace {

// A stray write of this same value outside the allowed span would go unnoticed. The zero bytes
// that VectorZero writes differ from it, so overruns of that operation show.
constexpr unsigned char kGuard = 0xCD;
// Serves both as the alignment of Base() and as the least number of guard bytes in front of it.
constexpr std::size_t kMargin = 64;

// A byte arena filled with guard bytes, 64-byte aligned at `Base()`, in which a
// vector may start at any byte offset; every byte outside the span that an
// operation may write must keep its guard value.
class GuardedBytes {
  public:
    // Base() lies 64 to 127 bytes into the storage, so with four margins at least 129 guard bytes
    // follow the requested size. The caller must include its own byte offset in `bytes` if it
    // wants that full tail.
    explicit GuardedBytes(std::size_t bytes) : mStorage(bytes + 4 * kMargin, kGuard) {}

    // Skips one margin and then rounds up to the next multiple of 64. An address with remainder 16
    // gets 64 + 48 = 112 more bytes; one that is already aligned gets 64 + 0, because the outer
    // modulo turns 64 into 0. The storage is never resized, so repeated calls give the same
    // pointer.
    unsigned char* Base() {
        const auto address = reinterpret_cast<std::uintptr_t>(mStorage.data());
        return mStorage.data() + kMargin + (kMargin - address % kMargin) % kMargin;
    }
    // The result may be misaligned for a float, so the tests fill and read it through the memcpy
    // helpers below and do not dereference it.
    float* FloatsAt(std::size_t byteOffset) {
        return reinterpret_cast<float*>(Base() + byteOffset);
    }

    // Fails for every guard byte that changed outside [first, first + bytes).
    void ExpectGuardsOutside(const unsigned char* first, std::size_t bytes) const {
        for (std::size_t i = 0; i < mStorage.size(); ++i) {
            const unsigned char* at = mStorage.data() + i;
            if (at >= first && at < first + bytes) continue;
            // ASSERT_EQ returns from this function at the first changed byte. A call therefore
            // reports one failure at most, and the calling test goes on.
            ASSERT_EQ(*at, kGuard) << "byte " << (at - first) << " from the vector's start";
        }
    }
    // With a null start and zero length no byte satisfies the skip condition, so the whole storage
    // is checked.
    void ExpectAllGuards() const { ExpectGuardsOutside(nullptr, 0); }

  private:
    std::vector<unsigned char> mStorage;
};

uint32_t BitsAt(const float* vector, std::size_t i) {
    uint32_t bits;
    std::memcpy(&bits, reinterpret_cast<const unsigned char*>(vector) + i * sizeof bits,
                sizeof bits);
    return bits;
}

// The value stays an integer all the way to memory, so a signalling NaN cannot be turned into a
// quiet one on the way.
void StoreBits(float* vector, std::size_t i, uint32_t bits) {
    std::memcpy(reinterpret_cast<unsigned char*>(vector) + i * sizeof bits, &bits, sizeof bits);
}

// Source values with every kind of float: signalling and quiet NaNs with
// payloads, infinities, negative zero, denormals, ordinary numbers.
uint32_t SourceBits(std::size_t i) {
    constexpr uint32_t kSpecial[] = {0x7F800001, 0xFFC01234, 0x7F800000, 0xFF800000,
                                     0x80000000, 0x00000001, 0x807FFFFF, 0x3E800000};
    // Special values sit at elements 3, 14, 25, 36 and so on. Since 11 is odd, successive ones
    // fall into different positions of a four-float block (3, 2, 1, 0). A vector of 40 floats
    // holds the first four of the table; all eight need at least 81, so among the counts below
    // only 1000 reaches them all.
    if (i % 11 == 3) return kSpecial[(i / 11) % 8];
    // Ordinary values start at -91.5 and rise by 0.37 per element, turning positive at element
    // 248. Neighbours differ, so a shifted or repeated block shows up as wrong values.
    return std::bit_cast<uint32_t>(static_cast<float>(i) * 0.37f - 91.5f);
}

void FillSource(float* source, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) StoreBits(source, i, SourceBits(i));
}

// The reference result: one plain float multiplication per element, independent of how VectorScale
// groups its work.
float ProductOf(std::size_t i, float factor) {
    return std::bit_cast<float>(SourceBits(i)) * factor;
}

// ---- statuses and their order ----------------------------------------------

enum class Op { kCopy, kZero, kScale };

// One call and its expected status. The count is signed, so that zero and negative sizes can be
// passed.
struct StatusCase {
    const char* name;
    Op op;
    bool nullSource;
    bool nullDestination;
    int32_t count;
    float factor;
    int32_t status;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Rows with two faults pin the order of the checks: a null pointer is reported before a bad count,
// as with a null source and count -1. The rows that scale by 0 or 1 show that those factors do not
// bypass the checks. Copy and zero rows carry a factor of 0 that RunOp does not pass on.
constexpr StatusCase kStatusCases[] = {
    {"copy null destination", Op::kCopy, false, true, 4, 0, VectorStatusNullPointer},
    {"copy null source", Op::kCopy, true, false, 4, 0, VectorStatusNullPointer},
    {"copy count 0", Op::kCopy, false, false, 0, 0, VectorStatusBadSize},
    {"copy count -1", Op::kCopy, false, false, -1, 0, VectorStatusBadSize},
    {"copy null source before count -1", Op::kCopy, true, false, -1, 0, VectorStatusNullPointer},
    {"copy null destination before count 0", Op::kCopy, false, true, 0, 0, VectorStatusNullPointer},
    {"copy count min", Op::kCopy, false, false, std::numeric_limits<int32_t>::min(), 0,
     VectorStatusBadSize},
    {"copy one element", Op::kCopy, false, false, 1, 0, VectorStatusOk},
    {"zero null destination", Op::kZero, false, true, 4, 0, VectorStatusNullPointer},
    {"zero count 0", Op::kZero, false, false, 0, 0, VectorStatusBadSize},
    {"zero null before count -1", Op::kZero, false, true, -1, 0, VectorStatusNullPointer},
    {"zero one element", Op::kZero, false, false, 1, 0, VectorStatusOk},
    {"scale null source", Op::kScale, true, false, 4, -1.0f, VectorStatusNullPointer},
    {"scale null destination", Op::kScale, false, true, 4, -1.0f, VectorStatusNullPointer},
    {"scale count 0", Op::kScale, false, false, 0, -1.0f, VectorStatusBadSize},
    {"scale null source before count 0", Op::kScale, true, false, 0, -1.0f,
     VectorStatusNullPointer},
    // The zero path would not read the source, yet the null source is reported.
    {"scale by 0 with null source", Op::kScale, true, false, 4, 0.0f, VectorStatusNullPointer},
    {"scale by 1 count 0", Op::kScale, false, false, 0, 1.0f, VectorStatusBadSize},
    {"scale by 1 null destination", Op::kScale, false, true, 4, 1.0f, VectorStatusNullPointer},
    {"scale by 0 count -3", Op::kScale, false, false, -3, 0.0f, VectorStatusBadSize},
    {"scale by NaN", Op::kScale, false, false, 3, kNaN, VectorStatusOk},
    {"scale by 1", Op::kScale, false, false, 3, 1.0f, VectorStatusOk},
    {"scale by -0", Op::kScale, false, false, 3, -0.0f, VectorStatusOk},
};

// Hands each operation only the arguments it takes: the source and factor are dropped for kZero,
// and the factor for kCopy.
int32_t RunOp(Op op, const float* source, float* destination, int32_t count, float factor) {
    switch (op) {
        case Op::kCopy: return VectorCopy(source, destination, count);
        case Op::kZero: return VectorZero(destination, count);
        case Op::kScale: return VectorScale(source, factor, destination, count);
    }
    // None of the three enumerators gets here; the line gives the path after the switch a return
    // value.
    return 1;
}

TEST(VectorOps, StatusesFollowTheCheckOrderAndFailuresWriteNothing) {
    for (const StatusCase& c : kStatusCases) {
        SCOPED_TRACE(c.name);
        // Each row gets fresh arenas, so a write made by one case cannot hide in the next. Their
        // 64 bytes hold 16 floats, while the largest count in a successful row is 3.
        GuardedBytes source(64);
        GuardedBytes destination(64);
        FillSource(source.FloatsAt(0), 16);
        const float* from = c.nullSource ? nullptr : source.FloatsAt(0);
        float* to = c.nullDestination ? nullptr : destination.FloatsAt(0);
        EXPECT_EQ(RunOp(c.op, from, to, c.count, c.factor), c.status);
        // A failed call must leave every byte of the destination alone. The cast of the count
        // below is reached only for successful rows, whose counts are positive; -1 would turn into
        // a huge size there.
        if (c.status != VectorStatusOk) {
            destination.ExpectAllGuards();
        } else {
            destination.ExpectGuardsOutside(destination.Base(),
                                            static_cast<std::size_t>(c.count) * 4);
        }
    }
}

// ---- write extents and values at every alignment ----------------------------

constexpr int32_t kCounts[] = {1,  2,  3,  4,  5,  7,  8,  9,  11,  12,
                               15, 16, 17, 23, 31, 32, 33, 40, 1000};
// Neither 0 nor 1 is listed, since those factors have exact results of their own, which
// ScaleExactCases checks.
constexpr float kFactors[] = {-1.0f, 0.5f, 3.0f, 1e-30f};

TEST(VectorOps, CopyWritesExactlyItsBytesBitForBitAtEveryAlignment) {
    for (int32_t count : kCounts) {
        const auto elements = static_cast<std::size_t>(count);
        // Source and destination offsets vary independently, giving 256 pairs for each count. They
        // step by single bytes, so the pairs include addresses that are not even multiples of
        // four.
        for (std::size_t from = 0; from < 16; ++from) {
            for (std::size_t to = 0; to < 16; ++to) {
                SCOPED_TRACE(testing::Message()
                             << count << " floats from +" << from << " to +" << to);
                // The largest offset is 15, so the vector ends at byte 4 * elements + 15 at the
                // latest and stays within the requested size.
                GuardedBytes source(4 * elements + 16);
                GuardedBytes destination(4 * elements + 16);
                FillSource(source.FloatsAt(from), elements);
                ASSERT_EQ(VectorCopy(source.FloatsAt(from), destination.FloatsAt(to), count),
                          VectorStatusOk);
                const float* out = destination.FloatsAt(to);
                destination.ExpectGuardsOutside(destination.Base() + to, 4 * elements);
                // Comparing bits means that a copy which quieted a signalling NaN on the way would
                // fail at element 3.
                for (std::size_t i = 0; i < elements; ++i)
                    ASSERT_EQ(BitsAt(out, i), SourceBits(i)) << "element " << i;
            }
        }
    }
}

TEST(VectorOps, ZeroWritesExactlyItsBytesAsPositiveZeroAtEveryAlignment) {
    for (int32_t count : kCounts) {
        const auto elements = static_cast<std::size_t>(count);
        for (std::size_t to = 0; to < 16; ++to) {
            SCOPED_TRACE(testing::Message() << count << " floats at +" << to);
            GuardedBytes destination(4 * elements + 16);
            ASSERT_EQ(VectorZero(destination.FloatsAt(to), count), VectorStatusOk);
            destination.ExpectGuardsOutside(destination.Base() + to, 4 * elements);
            // Compared as bits because -0.0 equals 0.0 as a float, yet has its sign bit set.
            for (std::size_t i = 0; i < elements; ++i)
                ASSERT_EQ(BitsAt(destination.FloatsAt(to), i), 0u) << "element " << i;
        }
    }
}

TEST(VectorOps, ZeroOfThreeElementsLeavesTheFourth) {
    GuardedBytes destination(16);
    float* out = destination.FloatsAt(0);
    ASSERT_EQ(VectorZero(out, 3), VectorStatusOk);
    // Three floats take 12 bytes. Clearing a full 16-byte block would also overwrite bytes 12 to
    // 15, and this check would catch it.
    destination.ExpectGuardsOutside(destination.Base(), 12);
}

// Products at any alignment equal the element-by-element products, whether
// the blocked path or the single path does the work.
TEST(VectorOps, ScaleWritesExactlyTheProductsAtEveryAlignment) {
    for (int32_t count : kCounts) {
        const auto elements = static_cast<std::size_t>(count);
        for (std::size_t from = 0; from < 16; from += 1) {
            for (std::size_t to = 0; to < 16; to += 1) {
                for (float factor : kFactors) {
                    SCOPED_TRACE(testing::Message() << count << " floats from +" << from << " to +"
                                                    << to << " times " << factor);
                    // Source and destination are built anew for each factor, so the guards and
                    // values seen below come from this one call.
                    GuardedBytes source(4 * elements + 16);
                    GuardedBytes destination(4 * elements + 16);
                    FillSource(source.FloatsAt(from), elements);
                    ASSERT_EQ(
                        VectorScale(source.FloatsAt(from), factor, destination.FloatsAt(to), count),
                        VectorStatusOk);
                    destination.ExpectGuardsOutside(destination.Base() + to, 4 * elements);
                    for (std::size_t i = 0; i < elements; ++i) {
                        const float expected = ProductOf(i, factor);
                        const uint32_t bits = BitsAt(destination.FloatsAt(to), i);
                        // The sign and payload of a NaN product may depend on the operand order
                        // and the instruction used, so only its being NaN is required. Other
                        // products must match in every bit, including the sign of zero.
                        if (std::isnan(expected)) {
                            ASSERT_TRUE(std::isnan(std::bit_cast<float>(bits))) << "element " << i;
                        } else {
                            ASSERT_EQ(bits, std::bit_cast<uint32_t>(expected)) << "element " << i;
                        }
                    }
                }
            }
        }
    }
}

// ---- the exact cases of the scale -------------------------------------------

struct ScaleCase {
    const char* name;
    float factor;
    // Bit patterns, not floats, so that NaN payloads and signed zeros are stated exactly. `result`
    // must be as long as `source`, because both are repeated in step.
    std::vector<uint32_t> source;
    std::vector<uint32_t> result;
};

uint32_t Bits(float value) {
    return std::bit_cast<uint32_t>(value);
}

TEST(VectorOps, ScaleExactCases) {
    const uint32_t nan = 0x7FC00000;
    const uint32_t signallingNaN = 0x7F800001;
    const uint32_t inf = Bits(std::numeric_limits<float>::infinity());
    // The factors 0 and 1 are not treated as plain multiplication. 1.0f times -0.0f would give
    // -0.0, and NaN times 0 would give NaN, but both zero factors must leave all bits clear.
    // Multiplying by 1.0 could quiet the signalling NaN, but its pattern must come through
    // unchanged.
    const ScaleCase cases[] = {
        {"negation",
         -1.0f,
         {Bits(0.25f), Bits(0.0f), Bits(-0.5f)},
         {Bits(-0.25f), Bits(-0.0f), Bits(0.5f)}},
        {"by -0.0 zeroes, no signed products", -0.0f, {Bits(1.0f), Bits(-2.0f)}, {0u, 0u}},
        {"by +0.0 zeroes NaN, infinity and negatives",
         0.0f,
         {nan, inf, Bits(-3.0f), signallingNaN},
         {0u, 0u, 0u, 0u}},
        {"by 1.0 keeps every bit pattern",
         1.0f,
         {signallingNaN, 0xFFC01234, Bits(-0.0f), 0x00000001, inf},
         {signallingNaN, 0xFFC01234, Bits(-0.0f), 0x00000001, inf}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Long enough for the blocked path as well: the pattern repeats.
        const std::size_t elements = c.source.size() * 9;
        // Nine repeats make 27 floats from a pattern of three and 18 from a pattern of two.
        GuardedBytes source(4 * elements);
        GuardedBytes destination(4 * elements);
        for (std::size_t i = 0; i < elements; ++i)
            StoreBits(source.FloatsAt(0), i, c.source[i % c.source.size()]);
        ASSERT_EQ(VectorScale(source.FloatsAt(0), c.factor, destination.FloatsAt(0),
                              static_cast<int32_t>(elements)),
                  VectorStatusOk);
        destination.ExpectGuardsOutside(destination.Base(), 4 * elements);
        for (std::size_t i = 0; i < elements; ++i)
            EXPECT_EQ(BitsAt(destination.FloatsAt(0), i), c.result[i % c.result.size()])
                << "element " << i;
    }
}

TEST(VectorOps, ScaleByNaNMultipliesIntoNaNEverywhere) {
    constexpr int32_t kCount = 37;
    GuardedBytes source(4 * kCount);
    GuardedBytes destination(4 * kCount);
    FillSource(source.FloatsAt(0), kCount);
    // The destination starts at +4, so the two vectors are aligned differently. It ends at byte
    // 152, four past the 148 requested, which the arena's tail margin absorbs with guards still
    // left behind it.
    ASSERT_EQ(VectorScale(source.FloatsAt(0), kNaN, destination.FloatsAt(4), kCount),
              VectorStatusOk);
    destination.ExpectGuardsOutside(destination.Base() + 4, 4 * kCount);
    for (std::size_t i = 0; i < kCount; ++i)
        EXPECT_TRUE(std::isnan(std::bit_cast<float>(BitsAt(destination.FloatsAt(4), i))))
            << "element " << i;
}

}  // namespace
