#pragma once

// Memory laid out as a host allocates it, with nothing to spare: a read or
// write one element too far is caught at once. Used by the hostile-record
// tests and the fuzz targets alike, so it needs no test framework. Linux only.

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#define TESTSUPPORT_GUARDS_POISONED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESTSUPPORT_GUARDS_POISONED 1
#endif
#endif

namespace testsupport {

// Which side of a block is guarded by an inaccessible page: the first byte
// past it (kEnd) or the first byte before it (kStart). Under AddressSanitizer
// both sides are always guarded.
enum class Edge { kEnd, kStart };

#if defined(TESTSUPPORT_GUARDS_POISONED)

// `bytes` on the heap between two zones that AddressSanitizer treats as
// poisoned: any access to them is reported at once. Cheap enough for every
// run of a fuzz target.
class GuardedBytes {
  public:
    static constexpr std::size_t kGuardBytes = 64;

    GuardedBytes(std::size_t bytes, Edge /*edge*/, std::size_t /*alignment*/ = 0)
        : mBytes(bytes), mStorage(new uint8_t[2 * kGuardBytes + bytes]) {
        ASAN_POISON_MEMORY_REGION(mStorage.get(), kGuardBytes);
        ASAN_POISON_MEMORY_REGION(Data() + mBytes, kGuardBytes);
    }
    ~GuardedBytes() { ASAN_UNPOISON_MEMORY_REGION(mStorage.get(), 2 * kGuardBytes + mBytes); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    uint8_t* Data() const { return mStorage.get() + kGuardBytes; }
    std::size_t Size() const { return mBytes; }

  private:
    std::size_t mBytes;
    std::unique_ptr<uint8_t[]> mStorage;
};

#else

// `bytes` of readable memory between two inaccessible pages, pushed against
// one of them. The rest of the readable pages (the slack) holds a pattern that
// is checked when the block goes, so a stray write short of the guard pages is
// caught as well: it is reported on standard error and aborts.
class GuardedBytes {
  public:
    static constexpr uint8_t kSlackByte = 0x6B;

    GuardedBytes(std::size_t bytes, Edge edge, std::size_t alignment = alignof(std::max_align_t))
        : mPage(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))), mBytes(bytes) {
        mReadable = (bytes + alignment + mPage - 1) / mPage * mPage;
        mTotal = mReadable + 2 * mPage;
        void* mapping =
            mmap(nullptr, mTotal, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) throw std::runtime_error("mmap failed");
        mMapping = static_cast<uint8_t*>(mapping);
        if (mprotect(mMapping, mPage, PROT_NONE) != 0 ||
            mprotect(ReadableBegin() + mReadable, mPage, PROT_NONE) != 0) {
            munmap(mMapping, mTotal);
            throw std::runtime_error("mprotect failed");
        }
        std::memset(ReadableBegin(), kSlackByte, mReadable);
        // Element sizes are multiples of their alignment, so a block pushed
        // against the page end is aligned too.
        mBlock = edge == Edge::kStart ? ReadableBegin() : ReadableBegin() + mReadable - bytes;
    }
    ~GuardedBytes() {
        if (!SlackIntact()) {
            std::fputs("a write landed next to a guarded block\n", stderr);
            std::abort();
        }
        munmap(mMapping, mTotal);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    uint8_t* Data() const { return mBlock; }
    std::size_t Size() const { return mBytes; }

  private:
    uint8_t* ReadableBegin() const { return mMapping + mPage; }
    bool SlackIntact() const {
        for (const uint8_t* p = ReadableBegin(); p < ReadableBegin() + mReadable; ++p) {
            if ((p < mBlock || p >= mBlock + mBytes) && *p != kSlackByte) return false;
        }
        return true;
    }

    std::size_t mPage;
    std::size_t mBytes;
    std::size_t mReadable = 0;
    std::size_t mTotal = 0;
    uint8_t* mMapping = nullptr;
    uint8_t* mBlock = nullptr;
};

#endif

// Exactly `count` elements of T in guarded memory, each byte starting as
// `fill`, so that what was written can be told from what was not.
template <class T>
class GuardedArray {
  public:
    static constexpr uint8_t kDefaultFill = 0xA5;

    explicit GuardedArray(std::size_t count, uint8_t fill = kDefaultFill, Edge edge = Edge::kEnd)
        : mMemory(count * sizeof(T), edge, alignof(T)), mCount(count) {
        std::memset(mMemory.Data(), fill, mMemory.Size());
    }

    T* Data() const { return reinterpret_cast<T*>(mMemory.Data()); }
    T& operator[](std::size_t i) const { return Data()[i]; }
    std::size_t Count() const { return mCount; }
    // The elements as bytes.
    uint8_t* Begin() const { return mMemory.Data(); }
    std::size_t Bytes() const { return mMemory.Size(); }

  private:
    GuardedBytes mMemory;
    std::size_t mCount;
};

// One host record in guarded memory, holding the given bytes.
template <class Record>
class GuardedRecord {
  public:
    explicit GuardedRecord(const Record& initial, Edge edge = Edge::kEnd) : mArray(1, 0, edge) {
        std::memcpy(mArray.Begin(), &initial, sizeof initial);
    }
    Record* Get() const { return mArray.Data(); }
    // The record as a selector argument.
    intptr_t Arg() const { return reinterpret_cast<intptr_t>(mArray.Data()); }
    Record Value() const {
        Record value;
        std::memcpy(&value, mArray.Begin(), sizeof value);
        return value;
    }

  private:
    GuardedArray<Record> mArray;
};

}  // namespace testsupport
