#include "kelcore/SmallBlockAllocator.h"

#include <array>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELCORE_POOL_POISONS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KELCORE_POOL_POISONS 1
#endif
#ifdef KELCORE_POOL_POISONS
#include <sanitizer/asan_interface.h>
#endif

namespace kelcore {
namespace {

// Under AddressSanitizer the pool marks what no caller owns as poisoned: free
// blocks, and the padding of each block beyond the bytes asked for. A pool
// hands out memory from its own chunks, so without this the sanitizer would
// see an overflow into the next block, or a use after free, as ordinary access.
#ifdef KELCORE_POOL_POISONS
void Poison(void* bytes, std::size_t size) {
    ASAN_POISON_MEMORY_REGION(bytes, size);
}
void Unpoison(void* bytes, std::size_t size) {
    ASAN_UNPOISON_MEMORY_REGION(bytes, size);
}
#else
void Poison(void*, std::size_t) {}
void Unpoison(void*, std::size_t) {}
#endif

constexpr std::size_t kGranule = alignof(std::max_align_t);
constexpr std::size_t kClassCount = kSmallBlockLimit / kGranule;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// One size class: a free list behind its own lock, so threads that allocate
// different sizes do not contend.
struct SizeClass {
    std::mutex lock;
    FreeBlock* freeList = nullptr;
};

// Chunks are linked through their first block and kept for the life of the
// process, so the pool's memory stays reachable.
struct Chunk {
    Chunk* next;
};

struct Pool {
    std::array<SizeClass, kClassCount> classes;
    std::mutex chunkLock;
    Chunk* chunks = nullptr;

    void Refill(SizeClass& sizeClass, std::size_t blockBytes) {
        auto* raw = static_cast<unsigned char*>(::operator new(kChunkBytes));
        {
            std::lock_guard guard(chunkLock);
            auto* chunk = reinterpret_cast<Chunk*>(raw);
            chunk->next = chunks;
            chunks = chunk;
        }
        for (std::size_t offset = kGranule; offset + blockBytes <= kChunkBytes;
             offset += blockBytes) {
            auto* block = reinterpret_cast<FreeBlock*>(raw + offset);
            block->next = sizeClass.freeList;
            sizeClass.freeList = block;
        }
        // The chunk link stays readable: the leak checker follows it.
        Poison(raw + kGranule, kChunkBytes - kGranule);
    }
};

Pool& ThePool() {
    // Never destroyed: containers may free blocks during static destruction.
    static Pool* pool = new Pool;
    return *pool;
}

std::size_t ClassIndex(std::size_t bytes) {
    return (bytes + kGranule - 1) / kGranule - 1;
}

std::size_t BlockBytes(std::size_t index) {
    return (index + 1) * kGranule;
}

}  // namespace

void* SmallBlockAllocate(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes > kSmallBlockLimit) return ::operator new(bytes);
    const std::size_t index = ClassIndex(bytes);
    Pool& pool = ThePool();
    SizeClass& sizeClass = pool.classes[index];
    std::lock_guard guard(sizeClass.lock);
    if (sizeClass.freeList == nullptr) pool.Refill(sizeClass, BlockBytes(index));
    FreeBlock* block = sizeClass.freeList;
    Unpoison(block, sizeof *block);
    sizeClass.freeList = block->next;
    Poison(block, BlockBytes(index));
    Unpoison(block, bytes);
    return block;
}

void SmallBlockFree(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes == 0) bytes = 1;
    if (bytes > kSmallBlockLimit) {
        ::operator delete(block);
        return;
    }
    const std::size_t index = ClassIndex(bytes);
    SizeClass& sizeClass = ThePool().classes[index];
    std::lock_guard guard(sizeClass.lock);
    Unpoison(block, sizeof(FreeBlock));
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = sizeClass.freeList;
    sizeClass.freeList = freed;
    Poison(block, BlockBytes(index));
}

}  // namespace kelcore
