// The small-block pool: blocks of every size class are distinct and usable,
// and any number of threads may allocate and free at once; under
// AddressSanitizer what no caller owns is poisoned.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "kelcore/SmallBlockAllocator.h"
#include "kelcore/UTF16String.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define POOL_UNDER_ASAN 1
#endif
#ifdef POOL_UNDER_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

TEST(SmallBlockAllocator, BlocksOfEverySizeAreDistinctAndWritable) {
    std::vector<std::pair<void*, std::size_t>> blocks;
    std::set<void*> seen;
    for (std::size_t bytes : {1u, 15u, 16u, 17u, 100u, 511u, 512u, 513u, 4096u}) {
        for (int i = 0; i < 300; ++i) {
            void* block = kelcore::SmallBlockAllocate(bytes);
            ASSERT_TRUE(seen.insert(block).second);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
            std::memset(block, 0x5A, bytes);
            blocks.emplace_back(block, bytes);
        }
    }
    for (auto [block, bytes] : blocks) kelcore::SmallBlockFree(block, bytes);
}

TEST(SmallBlockAllocator, ServesStandardContainers) {
    std::vector<int32_t, kelcore::SmallBlockAllocator<int32_t>> channels;
    for (int32_t i = 0; i < 1000; ++i) channels.push_back(i);
    EXPECT_EQ(channels[999], 999);
    const kelcore::UTF16String text(u"Tone Settings");
    EXPECT_EQ(text.size(), 13u);
}

TEST(SmallBlockAllocator, ManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int round = 0; round < 2000; ++round) {
                std::vector<int32_t, kelcore::SmallBlockAllocator<int32_t>> list(
                    static_cast<std::size_t>(1 + (round + t) % 40), t);
                for (int32_t value : list) ASSERT_EQ(value, t);
            }
        });
    }
    for (auto& thread : threads) thread.join();
}

#ifdef POOL_UNDER_ASAN
// Sizes at a class edge, inside a class and at the pool's limit, with the size
// of the block each is served from.
struct PoolBlock {
    std::size_t bytes;
    std::size_t blockBytes;
};
constexpr PoolBlock kPoolBlocks[] = {
    {1, 16}, {5, 16}, {16, 16}, {17, 32}, {100, 112}, {511, 512}, {512, 512},
};

TEST(SmallBlockAllocator, PaddingAndFreeBlocksArePoisoned) {
    for (const PoolBlock& size : kPoolBlocks) {
        SCOPED_TRACE(size.bytes);
        auto* block = static_cast<uint8_t*>(kelcore::SmallBlockAllocate(size.bytes));
        EXPECT_EQ(__asan_region_is_poisoned(block, size.bytes), nullptr);
        const void* firstPoisoned = size.bytes < size.blockBytes ? block + size.bytes : nullptr;
        EXPECT_EQ(__asan_region_is_poisoned(block, size.blockBytes), firstPoisoned);
        kelcore::SmallBlockFree(block, size.bytes);
        EXPECT_EQ(__asan_region_is_poisoned(block, size.blockBytes), block);
    }
}

// The sanitizer reports a write just past the bytes asked for and a read of a
// freed block, as it does on the heap.
TEST(SmallBlockAllocatorDeathTest, SanitizerReportsOverflowAndUseAfterFree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* block = static_cast<volatile uint8_t*>(kelcore::SmallBlockAllocate(20));
    EXPECT_DEATH(block[20] = 1, "use-after-poison");
    kelcore::SmallBlockFree(const_cast<uint8_t*>(block), 20);
    EXPECT_DEATH(static_cast<void>(block[0]), "use-after-poison");
}
#endif

}  // namespace
