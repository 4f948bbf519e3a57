#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace hostiletest {

// Which edge of the readable pages a block is pushed against: the first byte
// past the block (kEnd) or the first byte before it (kStart) is then on a
// PROT_NONE page, so a write one element too far faults at once.
enum class Edge { kEnd, kStart };

// `bytes` of readable memory between two inaccessible pages. The rest of the
// readable pages holds a pattern that is checked when the block goes, so a
// stray write short of the guard pages is caught as well.
class GuardedBytes {
  public:
    static constexpr uint8_t kSlackByte = 0x6B;

    GuardedBytes(std::size_t bytes, Edge edge, std::size_t alignment = alignof(std::max_align_t))
        : mPage(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        const std::size_t readable = (bytes + alignment + mPage - 1) / mPage * mPage;
        mTotal = readable + 2 * mPage;
        void* mapping =
            mmap(nullptr, mTotal, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) throw std::runtime_error("mmap failed");
        mMapping = static_cast<uint8_t*>(mapping);
        if (mprotect(mMapping, mPage, PROT_NONE) != 0 ||
            mprotect(mMapping + mPage + readable, mPage, PROT_NONE) != 0) {
            munmap(mMapping, mTotal);
            throw std::runtime_error("mprotect failed");
        }
        mReadable = {mMapping + mPage, readable};
        std::memset(mReadable.first, kSlackByte, readable);
        // Element sizes are multiples of their alignment, so a block pushed
        // against the page end is aligned too.
        mBlock = edge == Edge::kStart ? mReadable.first : mReadable.first + readable - bytes;
        mBytes = bytes;
    }
    ~GuardedBytes() {
        EXPECT_TRUE(SlackIntact()) << "a write landed next to a guarded block";
        munmap(mMapping, mTotal);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    uint8_t* Data() const { return mBlock; }
    std::size_t Size() const { return mBytes; }

  private:
    bool SlackIntact() const {
        for (uint8_t* p = mReadable.first; p < mReadable.first + mReadable.second; ++p) {
            if ((p < mBlock || p >= mBlock + mBytes) && *p != kSlackByte) return false;
        }
        return true;
    }

    std::size_t mPage;
    std::size_t mTotal = 0;
    uint8_t* mMapping = nullptr;
    std::pair<uint8_t*, std::size_t> mReadable;
    uint8_t* mBlock = nullptr;
    std::size_t mBytes = 0;
};

// `count` elements of T in guarded pages, each byte starting as `fill`.
template <class T>
class GuardedArray {
  public:
    GuardedArray(std::size_t count, Edge edge, uint8_t fill)
        : mBytes(count * sizeof(T), edge, alignof(T)), mCount(count) {
        std::memset(mBytes.Data(), fill, mBytes.Size());
    }

    T* Data() const { return reinterpret_cast<T*>(mBytes.Data()); }
    std::size_t Count() const { return mCount; }
    T& operator[](std::size_t i) const { return Data()[i]; }

  private:
    GuardedBytes mBytes;
    std::size_t mCount;
};

// One host record in guarded pages, holding the given bytes.
template <class Record>
class GuardedRecord {
  public:
    GuardedRecord(const Record& initial, Edge edge) : mArray(1, edge, 0) {
        std::memcpy(mArray.Data(), &initial, sizeof initial);
    }
    Record* Get() const { return mArray.Data(); }
    Record Value() const {
        Record value;
        std::memcpy(&value, mArray.Data(), sizeof value);
        return value;
    }

  private:
    GuardedArray<Record> mArray;
};

}  // namespace hostiletest
