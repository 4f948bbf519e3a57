#pragma once

#include <cstddef>
#include <new>

#include "PlatformExport.h"

namespace kelcore {

// Raw storage of the small-block pool. Blocks up to kSmallBlockLimit bytes come
// from per-size free lists that are refilled in chunks and never returned to the
// general heap; larger requests go to the general heap. Safe on any number of
// threads at once. Under AddressSanitizer free blocks and the padding of a
// block past the bytes asked for are poisoned, so the sanitizer reports an
// overflow or a use after free inside the pool as it does on the heap.
// [any thread]
inline constexpr std::size_t kSmallBlockLimit = 512;
PLATFORM_API void* SmallBlockAllocate(std::size_t bytes);
PLATFORM_API void SmallBlockFree(void* block, std::size_t bytes) noexcept;

// A standard-conforming allocator over the small-block pool, for the short-lived
// containers of plug-ins (channel lists, wide strings). Stateless: every
// instance can free what any other allocated.
template <class T>
class SmallBlockAllocator {
  public:
    using value_type = T;
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types are not pooled");

    SmallBlockAllocator() noexcept = default;
    template <class U>
    SmallBlockAllocator(const SmallBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(SmallBlockAllocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept {
        SmallBlockFree(block, count * sizeof(T));
    }

    template <class U>
    bool operator==(const SmallBlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace kelcore
