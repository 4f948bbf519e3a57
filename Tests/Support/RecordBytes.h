#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "RecordWrites.h"

namespace testsupport {

// A record filled with a recognisable byte pattern, so that every byte the
// module must not write can be checked as untouched afterwards.
template <class Record>
Record Patterned(uint8_t seed = 0xA5) {
    Record record;
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    for (std::size_t i = 0; i < sizeof record; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return record;
}

// Fails for every byte outside the allowed ranges that differs.
template <class Record>
void ExpectUntouchedOutside(const Record& before, const Record& after, ByteRanges allowed) {
    const auto* a = reinterpret_cast<const uint8_t*>(&before);
    const auto* b = reinterpret_cast<const uint8_t*>(&after);
    for (std::size_t i = 0; i < sizeof(Record); ++i) {
        bool mayWrite = false;
        for (const auto& [offset, width] : allowed) mayWrite |= i >= offset && i < offset + width;
        if (!mayWrite) {
            EXPECT_EQ(a[i], b[i]) << "byte " << i << " was written";
        }
    }
}

template <class Record>
void ExpectUntouched(const Record& before, const Record& after) {
    ExpectUntouchedOutside(before, after, {});
}

// A packed record's field as a value: test macros bind references, which a
// packed field must never have.
template <class T>
constexpr T ByValue(T value) {
    return value;
}

template <class T>
T ReadAt(const void* record, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof value);
    return value;
}

}  // namespace testsupport
