/*
 * Builds frames whose pixel storage is ringed with guard bytes, and hands each one out as a
 * pointer into a private bookkeeping block. CreateFrame fills the entire storage with the guard
 * value, and FirstDamagedGuardByte later derives the same layout from the description to find
 * bytes that changed. FreeFrame returns both the storage and the block. The last two cast the
 * handle back to its block, so they work only on handles that CreateFrame returned.
 */
#include "Opalith/FrameHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

namespace opalith::host {
namespace {

constexpr std::size_t kLineAlignment = 64;

// One allocation per frame: the handle points at `master`, which points at
// `description`; the pixel storage is a separate aligned block.
struct FrameBlock {
    // Must stay the first member, because BlockOf casts this field's address to the address of the
    // block.
    PPixDescription* master;
    PPixDescription description;
    // What operator new returned; storage may begin up to 63 bytes later, so it cannot be passed
    // to operator delete itself.
    uint8_t* allocation;
    uint8_t* storage;  // in address order: guard lines, the memory lines, guard lines
    std::size_t storageBytes;
};

FrameBlock& BlockOf(PPixHand frame) {
    return *reinterpret_cast<FrameBlock*>(frame);
}

// For example, 68 bytes round up to two cache lines, which the bitwise or raises to three, giving
// 192; 64 bytes stay one line.
int32_t ChosenRowBytes(int64_t lineBytes) {
    int64_t cacheLines = std::max<int64_t>(1, (lineBytes + kLineAlignment - 1) / kLineAlignment);
    cacheLines |= 1;
    const int64_t rowBytes = cacheLines * static_cast<int64_t>(kLineAlignment);
    if (rowBytes > std::numeric_limits<int32_t>::max()) {
        throw std::invalid_argument("Opalith: frame line too long");
    }
    return static_cast<int32_t>(rowBytes);
}

}  // namespace

int32_t BytesPerPixel(uint32_t pixelFormat) noexcept {
    switch (pixelFormat) {
        case kPixelFormatYCbCr8: return 4;
        case kPixelFormatYCbCr32f: return 16;
        default: return 0;
    }
}

PPixHand CreateFrame(int32_t width, int32_t height, uint32_t pixelFormat, int32_t rowBytes) {
    const int32_t bytesPerPixel = BytesPerPixel(pixelFormat);
    if (bytesPerPixel == 0) throw std::invalid_argument("Opalith: unknown pixel format");
    if (width < 0 || height < 0) throw std::invalid_argument("Opalith: negative frame size");
    const int64_t lineBytes = int64_t{width} * bytesPerPixel;
    if (rowBytes == kChosenRowBytes) rowBytes = ChosenRowBytes(lineBytes);
    // Widened before taking the absolute value, since that of the smallest int32_t does not fit in
    // 32 bits.
    const int64_t distance = std::abs(int64_t{rowBytes});
    if (distance < lineBytes) throw std::invalid_argument("Opalith: rows overlap");
    const std::size_t lines = static_cast<std::size_t>(height) + 2 * kGuardLines;
    const std::size_t storageBytes = lines * static_cast<std::size_t>(distance);

    // Memory line 0 is the lowest line in address order when rows go up, the
    // highest when they go down.
    const std::size_t lowestLine = kGuardLines;
    const std::size_t line0 = rowBytes > 0 ? lowestLine : lowestLine + std::max(height, 1) - 1;
    const std::size_t line0Offset = line0 * static_cast<std::size_t>(distance);
    // Room to move the storage so that memory line 0 starts on a cache line.
    const std::size_t slack = (kLineAlignment - line0Offset % kLineAlignment) % kLineAlignment;

    // Held by unique_ptr so that the block is freed if the storage allocation throws.
    auto block = std::make_unique<FrameBlock>();
    auto* allocation = static_cast<uint8_t*>(
        ::operator new (storageBytes + slack, std::align_val_t{kLineAlignment}));
    uint8_t* const storage = allocation + slack;
    std::memset(storage, kGuardByte, storageBytes);
    block->master = &block->description;
    block->description = PPixDescription{
        .width = width,
        .height = height,
        .pixelFormat = pixelFormat,
        .bytesPerPixel = bytesPerPixel,
        .reserved16 = {},
        .pixels = storage + line0Offset,
        .rowBytes = rowBytes,
        .reserved36 = {},
    };
    block->allocation = allocation;
    block->storage = storage;
    block->storageBytes = storageBytes;
    return &block.release()->master;
}

void FreeFrame(PPixHand frame) noexcept {
    if (frame == nullptr) return;
    FrameBlock* block = &BlockOf(frame);
    ::operator delete (block->allocation, std::align_val_t{kLineAlignment});
    delete block;
}

int64_t FirstDamagedGuardByte(PPixHand frame) noexcept {
    const FrameBlock& block = BlockOf(frame);
    const PPixDescription& description = block.description;
    const auto rowBytes = static_cast<std::size_t>(std::abs(int64_t{description.rowBytes}));
    const std::size_t lineBytes = static_cast<std::size_t>(description.width) *
                                  static_cast<std::size_t>(description.bytesPerPixel);
    const std::size_t pictureBegin = std::size_t{kGuardLines} * rowBytes;
    const std::size_t pictureEnd = block.storageBytes - pictureBegin;
    for (std::size_t i = 0; i < block.storageBytes; ++i) {
        // Holds for both row directions, since each line's padding follows its pixels in address
        // order. The divisor is never 0, because CreateFrame replaces a distance of 0.
        const bool inPicture = i >= pictureBegin && i < pictureEnd && (i % rowBytes) < lineBytes;
        if (!inPicture && block.storage[i] != kGuardByte) return static_cast<int64_t>(i);
    }
    return -1;
}

}  // namespace opalith::host
