#pragma once

#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace fuzz {

// Exactly count elements of T, as a host would allocate them, between two guard
// zones that AddressSanitizer treats as poisoned: any read or write of a guard
// byte ends the run with a report that names the access. The elements start
// filled with a fill byte so that what was written can be told from what was not.
template <class T>
class GuardedArray {
  public:
    static constexpr std::size_t kGuardBytes = 64;

    explicit GuardedArray(std::size_t count, uint8_t fill = 0xA5)
        : mCount(count), mStorage(new uint8_t[2 * kGuardBytes + Bytes()]) {
        std::memset(Begin(), fill, Bytes());
        ASAN_POISON_MEMORY_REGION(mStorage.get(), kGuardBytes);
        ASAN_POISON_MEMORY_REGION(Begin() + Bytes(), kGuardBytes);
    }
    ~GuardedArray() { ASAN_UNPOISON_MEMORY_REGION(mStorage.get(), 2 * kGuardBytes + Bytes()); }
    GuardedArray(const GuardedArray&) = delete;
    GuardedArray& operator=(const GuardedArray&) = delete;

    T* Data() { return reinterpret_cast<T*>(Begin()); }
    const T* Data() const { return reinterpret_cast<const T*>(Begin()); }
    std::size_t Count() const { return mCount; }
    std::size_t Bytes() const { return mCount * sizeof(T); }
    uint8_t* Begin() const { return mStorage.get() + kGuardBytes; }

  private:
    std::size_t mCount;
    std::unique_ptr<uint8_t[]> mStorage;
};

// One host record in guarded storage, its bytes taken from the caller.
template <class Record>
class GuardedRecord {
  public:
    explicit GuardedRecord(const Record& initial) : mArray(1) {
        std::memcpy(mArray.Begin(), &initial, sizeof initial);
    }
    Record* Get() { return mArray.Data(); }
    intptr_t Arg() { return reinterpret_cast<intptr_t>(mArray.Data()); }
    Record Value() const {
        Record value;
        std::memcpy(&value, mArray.Begin(), sizeof value);
        return value;
    }

  private:
    GuardedArray<Record> mArray;
};

}  // namespace fuzz
