#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RecordWrites.h"

namespace fuzz {

// Ends the run as a finding when a promise of the module does not hold.
inline void Require(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

// Every byte outside the ranges is as the host left it.
template <class Record>
void RequireUntouchedOutside(const Record& before, const Record& after,
                             testsupport::ByteRanges writable, const char* promise) {
    Require(testsupport::FirstWriteOutside(before, after, writable) < 0, promise);
}

template <class T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace fuzz
