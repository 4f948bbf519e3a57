#include "Trelvin/FillWithColor.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstring>

namespace {

// A fill larger than this would not stay in the caches, so its full cache lines
// are written with streaming stores that bypass them.
constexpr std::size_t kStreamingFillBytes = std::size_t{256} * 1024;
constexpr std::size_t kCacheLineBytes = 64;
constexpr std::size_t kVectorBytes = 16;
// Fills that stay in the caches ask for their lines this far ahead: a line
// scattered one row distance from the last is beyond what the hardware fetches
// ahead by itself.
constexpr int32_t kPrefetchLines = 4;

// The destination pixel repeated over 32 bytes: the 16 bytes at offset k are the
// pattern as it continues k bytes after a pixel boundary.
struct PixelPattern {
    alignas(16) uint8_t bytes[2 * kVectorBytes];

    __m128i At(std::size_t phase) const {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + phase % kVectorBytes));
    }
};

template <std::size_t Bytes>
void CopyPixel(const void* color, uint8_t* pixel) {
    std::memcpy(pixel, color, Bytes);
}

// Video-range 8-bit to the float scale: black, white, neutral chroma and opaque
// alpha land exactly on 0.0, 1.0, 0.0 and 1.0.
void YCbCr8ToFloat(const void* color, uint8_t* pixel) {
    uint8_t crCbYA[4];
    std::memcpy(crCbYA, color, sizeof crCbYA);
    const float converted[4] = {
        (static_cast<float>(crCbYA[0]) - 128.0f) / 224.0f,
        (static_cast<float>(crCbYA[1]) - 128.0f) / 224.0f,
        (static_cast<float>(crCbYA[2]) - 16.0f) / 219.0f,
        static_cast<float>(crCbYA[3]) / 255.0f,
    };
    std::memcpy(pixel, converted, sizeof converted);
}

struct Conversion {
    int32_t colorFormat;
    int32_t destinationFormat;
    std::size_t pixelBytes;  // of the destination
    void (*convert)(const void* color, uint8_t* pixel);
};

constexpr Conversion kConversions[] = {
    {kTRVFormatYCbCr8, kTRVFormatYCbCr8, 4, CopyPixel<4>},
    {kTRVFormatYCbCr32f, kTRVFormatYCbCr32f, 16, CopyPixel<16>},
    {kTRVFormatYCbCr8, kTRVFormatYCbCr32f, 16, YCbCr8ToFloat},
};

const Conversion* FindConversion(int32_t colorFormat, int32_t destinationFormat) {
    for (const Conversion& conversion : kConversions) {
        if (conversion.colorFormat == colorFormat &&
            conversion.destinationFormat == destinationFormat) {
            return &conversion;
        }
    }
    return nullptr;
}

PixelPattern MakePattern(const Conversion& conversion, const void* color) {
    PixelPattern pattern;
    conversion.convert(color, pattern.bytes);
    for (std::size_t i = conversion.pixelBytes; i < sizeof pattern.bytes; ++i) {
        pattern.bytes[i] = pattern.bytes[i - conversion.pixelBytes];
    }
    return pattern;
}

uint8_t* NextAligned(uint8_t* p, std::size_t alignment) {
    const auto address = reinterpret_cast<uintptr_t>(p);
    return p + (alignment - address % alignment) % alignment;
}

// Aligned 16-byte stores from p (aligned) while a whole vector fits before `end`;
// returns where they stopped.
uint8_t* StoreVectors(uint8_t* p, const uint8_t* end, __m128i vector) {
    for (; end - p >= static_cast<std::ptrdiff_t>(kVectorBytes); p += kVectorBytes) {
        _mm_store_si128(reinterpret_cast<__m128i*>(p), vector);
    }
    return p;
}

// Whole cache lines from p (64-byte aligned) with streaming stores.
uint8_t* StreamCacheLines(uint8_t* p, const uint8_t* end, __m128i vector) {
    for (; end - p >= static_cast<std::ptrdiff_t>(kCacheLineBytes); p += kCacheLineBytes) {
        auto* line = reinterpret_cast<__m128i*>(p);
        _mm_stream_si128(line, vector);
        _mm_stream_si128(line + 1, vector);
        _mm_stream_si128(line + 2, vector);
        _mm_stream_si128(line + 3, vector);
    }
    return p;
}

// One line of `bytes` bytes from `line`. Unaligned vectors cover the ragged
// ends, but only where aligned stores cannot: an ordinary store into a cache
// line just written by a streaming store stalls until that line has reached
// memory and come back. The cache lines that the line shares with its
// neighbours get ordinary stores, so streaming stores only ever cover whole
// cache lines of this fill.
void FillLine(uint8_t* line, std::size_t bytes, const PixelPattern& pattern, bool streaming) {
    if (bytes < kVectorBytes) {
        std::memcpy(line, pattern.bytes, bytes);
        return;
    }
    uint8_t* const end = line + bytes;
    uint8_t* p = NextAligned(line, kVectorBytes);
    if (p != line) _mm_storeu_si128(reinterpret_cast<__m128i*>(line), pattern.At(0));
    const __m128i vector = pattern.At(static_cast<std::size_t>(p - line));
    if (streaming) {
        uint8_t* const lineStart = NextAligned(p, kCacheLineBytes);
        if (lineStart < end) p = StoreVectors(p, lineStart, vector);
        p = StreamCacheLines(p, end, vector);
    }
    p = StoreVectors(p, end, vector);
    if (p != end) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(end - kVectorBytes),
                         pattern.At(bytes - kVectorBytes));
    }
}

// Asks for the cache lines of one line of a fill, for writing.
void PrefetchLine(const uint8_t* line, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; i += kCacheLineBytes) __builtin_prefetch(line + i, 1);
    __builtin_prefetch(line + bytes - 1, 1);
}

// A fill one vector wide, such as a column of single float pixels: one store a
// line, without the alignment work of FillLine.
void FillColumn(uint8_t* first, int32_t rowBytes, int32_t height, __m128i vector) {
    for (int32_t y = 0; y < height; ++y) {
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(first + static_cast<std::ptrdiff_t>(y) * rowBytes), vector);
    }
}

}  // namespace

int32_t TRV_FillWithColor(void* destination, int32_t rowBytes, int32_t width, int32_t height,
                          int32_t destinationFormat, const void* color, int32_t colorFormat) {
    const Conversion* conversion = FindConversion(colorFormat, destinationFormat);
    if (conversion == nullptr) return kTRVUnsupportedConversion;
    if (width <= 0 || height <= 0) return kTRVNoError;
    if (destination == nullptr || color == nullptr) return kTRVNullArgument;

    const PixelPattern pattern = MakePattern(*conversion, color);
    const std::size_t lineBytes = static_cast<std::size_t>(width) * conversion->pixelBytes;
    const bool streaming = lineBytes * static_cast<std::size_t>(height) > kStreamingFillBytes;
    auto* first = static_cast<uint8_t*>(destination);
    if (lineBytes == kVectorBytes) {
        FillColumn(first, rowBytes, height, pattern.At(0));
        return kTRVNoError;
    }
    for (int32_t y = 0; y < height; ++y) {
        if (!streaming && y < height - kPrefetchLines) {
            PrefetchLine(first + static_cast<std::ptrdiff_t>(y + kPrefetchLines) * rowBytes,
                         lineBytes);
        }
        FillLine(first + static_cast<std::ptrdiff_t>(y) * rowBytes, lineBytes, pattern, streaming);
    }
    // Streaming stores are weakly ordered: make them visible before returning.
    if (streaming) _mm_sfence();
    return kTRVNoError;
}
