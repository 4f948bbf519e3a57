#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace fuzz {

// Ends the run as a finding when a promise of the module does not hold.
inline void Require(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

// Byte ranges [offset, offset + width) of a record that a call may write.
using ByteRanges = std::initializer_list<std::pair<std::size_t, std::size_t>>;

// Every byte outside the ranges is as the host left it.
template <class Record>
void RequireUntouchedOutside(const Record& before, const Record& after, ByteRanges writable,
                             const char* promise) {
    const auto* a = reinterpret_cast<const uint8_t*>(&before);
    const auto* b = reinterpret_cast<const uint8_t*>(&after);
    for (std::size_t i = 0; i < sizeof(Record); ++i) {
        bool mayWrite = false;
        for (const auto& [offset, width] : writable) mayWrite |= i >= offset && i < offset + width;
        Require(mayWrite || a[i] == b[i], promise);
    }
}

template <class T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace fuzz
