#pragma once

#include <cstdint>

// Operations on arrays of 32-bit floats that spread and clear channel buffers.
// No alignment is required of any pointer. Each checks its pointers first
// (null: VectorStatusNullPointer), then its count (0 or less:
// VectorStatusBadSize), and only then writes exactly `count` elements. Source
// and destination must not overlap. [any thread, reentrant]
enum VectorStatus : int32_t {
    VectorStatusOk = 0,
    VectorStatusNullPointer = -8,
    VectorStatusBadSize = -6,
};

// destination[i] = source[i], bit for bit (NaN payloads and -0.0 included).
int32_t VectorCopy(const float* source, float* destination, int32_t count);

// destination[i] = +0.0.
int32_t VectorZero(float* destination, int32_t count);

// destination[i] = source[i] * factor in single precision. A factor equal to
// 1.0 copies bit for bit; one equal to 0.0 (either sign) writes +0.0 whatever
// the source holds; a NaN factor multiplies.
int32_t VectorScale(const float* source, float factor, float* destination, int32_t count);
