#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

namespace fuzz {

// Reads the fuzz input front to back in fixed-width little-endian pieces; past
// its end every piece reads as zero bytes. The fixed layout keeps the seed files
// easy to write by hand and lets the fuzzer mutate one field at a time.
class FuzzInput {
  public:
    explicit FuzzInput(std::span<const uint8_t> bytes) : mBytes(bytes) {}

    template <class T>
    T Read() {
        T value{};
        const std::size_t n = Available(sizeof value);
        std::memcpy(&value, mBytes.data() + mOffset, n);
        mOffset += n;
        return value;
    }

    // Up to size bytes, fewer at the end of the input.
    std::span<const uint8_t> Bytes(std::size_t size) {
        const std::size_t n = Available(size);
        const auto bytes = mBytes.subspan(mOffset, n);
        mOffset += n;
        return bytes;
    }

    // Either one of the values (a choice byte below N) or the raw value that
    // follows; hostile values are found much sooner this way.
    template <class T, std::size_t N>
    T ValueFrom(const T (&values)[N]) {
        const uint8_t choice = Read<uint8_t>();
        const T raw = Read<T>();
        return choice < N ? values[choice] : raw;
    }

    bool AtEnd() const { return mOffset == mBytes.size(); }

  private:
    std::size_t Available(std::size_t wanted) const {
        return wanted < mBytes.size() - mOffset ? wanted : mBytes.size() - mOffset;
    }

    std::span<const uint8_t> mBytes;
    std::size_t mOffset = 0;
};

}  // namespace fuzz
