#pragma once

// The byte ranges of host records that the module writes, and the check that
// a call wrote nothing else. Free of any test framework, so that the fuzz
// targets share it with the tests.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace testsupport {

// Byte ranges [offset, offset + width) that a call may write.
using ByteRanges = std::initializer_list<std::pair<std::size_t, std::size_t>>;

// The offset of the first byte outside the ranges that differs, or -1.
template <class Record>
std::ptrdiff_t FirstWriteOutside(const Record& before, const Record& after, ByteRanges allowed) {
    const auto* a = reinterpret_cast<const uint8_t*>(&before);
    const auto* b = reinterpret_cast<const uint8_t*>(&after);
    for (std::size_t i = 0; i < sizeof(Record); ++i) {
        bool mayWrite = false;
        for (const auto& [offset, width] : allowed) mayWrite |= i >= offset && i < offset + width;
        if (!mayWrite && a[i] != b[i]) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

// What DescribeClip writes: the fixed values, the audio description and the
// private copy's address.
inline constexpr ByteRanges kClipInfoWrites = {{0, 1},   {1, 1},   {12, 2},  {22, 1},
                                               {31, 1},  {32, 1},  {174, 4}, {178, 4},
                                               {182, 4}, {186, 8}, {198, 8}};

}  // namespace testsupport
