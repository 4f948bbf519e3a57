#include "kelcore/SmallBlockAllocator.h"

#include <array>
#include <mutex>

namespace kelcore {
namespace {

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

}  // namespace

void* SmallBlockAllocate(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes > kSmallBlockLimit) return ::operator new(bytes);
    const std::size_t index = ClassIndex(bytes);
    Pool& pool = ThePool();
    SizeClass& sizeClass = pool.classes[index];
    std::lock_guard guard(sizeClass.lock);
    if (sizeClass.freeList == nullptr) pool.Refill(sizeClass, (index + 1) * kGranule);
    FreeBlock* block = sizeClass.freeList;
    sizeClass.freeList = block->next;
    return block;
}

void SmallBlockFree(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes == 0) bytes = 1;
    if (bytes > kSmallBlockLimit) {
        ::operator delete(block);
        return;
    }
    SizeClass& sizeClass = ThePool().classes[ClassIndex(bytes)];
    std::lock_guard guard(sizeClass.lock);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = sizeClass.freeList;
    sizeClass.freeList = freed;
}

}  // namespace kelcore
