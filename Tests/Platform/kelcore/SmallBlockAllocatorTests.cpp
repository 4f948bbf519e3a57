// The small-block pool: blocks of every size class are distinct and usable,
// and any number of threads may allocate and free at once.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "kelcore/SmallBlockAllocator.h"
#include "kelcore/UTF16String.h"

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

}  // namespace
