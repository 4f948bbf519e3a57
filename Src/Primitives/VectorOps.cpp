#include "Primitives/VectorOps.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstring>

// Every x86-64 processor has SSE2, so one path serves all: 16-byte blocks
// stored on the destination's 16-byte boundary, single units before and after.
// Byte counts are formed in 64 bits, so every int32 count is in range.

namespace {

constexpr std::size_t kBlockBytes = 16;

std::size_t BytesToBoundary(const void* address, std::size_t boundary) {
    const auto offset = reinterpret_cast<std::uintptr_t>(address) % boundary;
    return offset == 0 ? 0 : boundary - offset;
}

std::size_t ByteCount(int32_t count) {
    return static_cast<std::size_t>(count) * sizeof(float);
}

void CopyBytes(const unsigned char*& from, unsigned char*& to, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) *to++ = *from++;
}

void ZeroBytes(unsigned char*& to, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) *to++ = 0;
}

void ZeroWords(unsigned char*& to, std::size_t bytes) {
    constexpr uint32_t zero = 0;
    for (; bytes >= sizeof zero; bytes -= sizeof zero, to += sizeof zero)
        std::memcpy(to, &zero, sizeof zero);
}

// `bytes` is a multiple of 16 and `to` lies on a 16-byte boundary.
void CopyBlocks(const unsigned char*& from, unsigned char*& to, std::size_t bytes) {
    for (; bytes >= 4 * kBlockBytes; bytes -= 4 * kBlockBytes) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
        _mm_store_si128(reinterpret_cast<__m128i*>(to), a);
        _mm_store_si128(reinterpret_cast<__m128i*>(to + 16), b);
        _mm_store_si128(reinterpret_cast<__m128i*>(to + 32), c);
        _mm_store_si128(reinterpret_cast<__m128i*>(to + 48), d);
        from += 4 * kBlockBytes;
        to += 4 * kBlockBytes;
    }
    for (; bytes >= kBlockBytes; bytes -= kBlockBytes) {
        _mm_store_si128(reinterpret_cast<__m128i*>(to),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        from += kBlockBytes;
        to += kBlockBytes;
    }
}

// `bytes` is a multiple of 16 and `to` lies on a 16-byte boundary.
void ZeroBlocks(unsigned char*& to, std::size_t bytes) {
    const __m128i zero = _mm_setzero_si128();
    for (; bytes >= 4 * kBlockBytes; bytes -= 4 * kBlockBytes, to += 4 * kBlockBytes) {
        _mm_store_si128(reinterpret_cast<__m128i*>(to), zero);
        _mm_store_si128(reinterpret_cast<__m128i*>(to + 16), zero);
        _mm_store_si128(reinterpret_cast<__m128i*>(to + 32), zero);
        _mm_store_si128(reinterpret_cast<__m128i*>(to + 48), zero);
    }
    for (; bytes >= kBlockBytes; bytes -= kBlockBytes, to += kBlockBytes)
        _mm_store_si128(reinterpret_cast<__m128i*>(to), zero);
}

void CopyAll(const float* source, float* destination, int32_t count) {
    auto* from = reinterpret_cast<const unsigned char*>(source);
    auto* to = reinterpret_cast<unsigned char*>(destination);
    const std::size_t bytes = ByteCount(count);
    const std::size_t lead = BytesToBoundary(to, kBlockBytes);
    if (bytes < lead + kBlockBytes) {
        CopyBytes(from, to, bytes);
        return;
    }
    const std::size_t tail = (bytes - lead) % kBlockBytes;
    CopyBytes(from, to, lead);
    CopyBlocks(from, to, bytes - lead - tail);
    CopyBytes(from, to, tail);
}

// 4-byte zeros up to the 16-byte boundary, blocks, then 4-byte zeros; `bytes`
// is a multiple of 32 and `to` lies on a 4-byte boundary.
void ZeroBulk(unsigned char*& to, std::size_t bytes) {
    if (bytes == 0) return;
    const std::size_t lead = BytesToBoundary(to, kBlockBytes);
    const std::size_t blocks = (bytes - lead) / kBlockBytes * kBlockBytes;
    ZeroWords(to, lead);
    ZeroBlocks(to, blocks);
    ZeroWords(to, bytes - lead - blocks);
}

// Fewer than 32 bytes: blocks only when a whole one lies past the boundary.
void ZeroTail(unsigned char*& to, std::size_t bytes) {
    const std::size_t lead = BytesToBoundary(to, kBlockBytes);
    if (bytes < lead + kBlockBytes) {
        ZeroBytes(to, bytes);
        return;
    }
    const std::size_t blocks = (bytes - lead) / kBlockBytes * kBlockBytes;
    ZeroBytes(to, lead);
    ZeroBlocks(to, blocks);
    ZeroBytes(to, bytes - lead - blocks);
}

void ZeroAll(float* destination, int32_t count) {
    auto* to = reinterpret_cast<unsigned char*>(destination);
    // A float count is at least 4 bytes, never fewer than the lead.
    std::size_t bytes = ByteCount(count);
    const std::size_t lead = BytesToBoundary(to, sizeof(float));
    ZeroBytes(to, lead);
    bytes -= lead;
    const std::size_t bulk = bytes / 32 * 32;
    ZeroBulk(to, bulk);
    ZeroTail(to, bytes - bulk);
}

// Single products go through memcpy: the pointers need not be 4-byte aligned.
void ScaleSingles(const float*& from, float factor, float*& to, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, ++from, ++to) {
        float value;
        std::memcpy(&value, from, sizeof value);
        value *= factor;
        std::memcpy(to, &value, sizeof value);
    }
}

// `count` is a multiple of 8 and `to` lies on a 16-byte boundary.
void ScaleBlocks(const float*& from, float factor, float*& to, std::size_t count) {
    const __m128 scale = _mm_set1_ps(factor);
    for (; count >= 8; count -= 8, from += 8, to += 8) {
        const __m128 low = _mm_mul_ps(_mm_loadu_ps(from), scale);
        const __m128 high = _mm_mul_ps(_mm_loadu_ps(from + 4), scale);
        _mm_store_ps(to, low);
        _mm_store_ps(to + 4, high);
    }
}

void ScaleAll(const float* source, float factor, float* destination, int32_t count) {
    const auto elements = static_cast<std::size_t>(count);
    const bool wordAligned = reinterpret_cast<std::uintptr_t>(destination) % sizeof(float) == 0;
    const std::size_t lead = BytesToBoundary(destination, kBlockBytes) / sizeof(float);
    if (!wordAligned || elements < lead + 8) {
        ScaleSingles(source, factor, destination, elements);
        return;
    }
    const std::size_t tail = (elements - lead) % 8;
    ScaleSingles(source, factor, destination, lead);
    ScaleBlocks(source, factor, destination, elements - lead - tail);
    ScaleSingles(source, factor, destination, tail);
}

}  // namespace

int32_t VectorCopy(const float* source, float* destination, int32_t count) {
    if (source == nullptr || destination == nullptr) return VectorStatusNullPointer;
    if (count <= 0) return VectorStatusBadSize;
    CopyAll(source, destination, count);
    return VectorStatusOk;
}

int32_t VectorZero(float* destination, int32_t count) {
    if (destination == nullptr) return VectorStatusNullPointer;
    if (count <= 0) return VectorStatusBadSize;
    ZeroAll(destination, count);
    return VectorStatusOk;
}

int32_t VectorScale(const float* source, float factor, float* destination, int32_t count) {
    if (source == nullptr || destination == nullptr) return VectorStatusNullPointer;
    if (count <= 0) return VectorStatusBadSize;
    if (factor == 1.0f) return VectorCopy(source, destination, count);
    if (factor == 0.0f) return VectorZero(destination, count);
    ScaleAll(source, factor, destination, count);
    return VectorStatusOk;
}
