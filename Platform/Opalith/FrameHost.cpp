#include "Opalith/FrameHost.h"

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
    PPixDescription* master;
    PPixDescription description;
    uint8_t* storage;  // lower guard lines, the memory lines, upper guard lines
    std::size_t storageBytes;
};

FrameBlock& BlockOf(PPixHand frame) {
    return *reinterpret_cast<FrameBlock*>(frame);
}

int32_t RowBytesFor(int32_t width, int32_t bytesPerPixel) {
    const int64_t lineBytes = int64_t{width} * bytesPerPixel;
    const int64_t padded = (lineBytes + kLineAlignment - 1) / kLineAlignment * kLineAlignment;
    if (padded > std::numeric_limits<int32_t>::max()) {
        throw std::invalid_argument("Opalith: frame line too long");
    }
    return static_cast<int32_t>(padded == 0 ? kLineAlignment : padded);
}

}  // namespace

int32_t BytesPerPixel(uint32_t pixelFormat) noexcept {
    switch (pixelFormat) {
        case kPixelFormatYCbCr8: return 4;
        case kPixelFormatYCbCr32f: return 16;
        default: return 0;
    }
}

PPixHand CreateFrame(int32_t width, int32_t height, uint32_t pixelFormat) {
    const int32_t bytesPerPixel = BytesPerPixel(pixelFormat);
    if (bytesPerPixel == 0) throw std::invalid_argument("Opalith: unknown pixel format");
    if (width < 0 || height < 0) throw std::invalid_argument("Opalith: negative frame size");
    const int32_t rowBytes = RowBytesFor(width, bytesPerPixel);
    const std::size_t lines = static_cast<std::size_t>(height) + 2 * kGuardLines;
    const std::size_t storageBytes = lines * static_cast<std::size_t>(rowBytes);

    auto block = std::make_unique<FrameBlock>();
    auto* storage =
        static_cast<uint8_t*>(::operator new (storageBytes, std::align_val_t{kLineAlignment}));
    std::memset(storage, kGuardByte, storageBytes);
    block->master = &block->description;
    block->description = PPixDescription{
        .width = width,
        .height = height,
        .pixelFormat = pixelFormat,
        .bytesPerPixel = bytesPerPixel,
        .reserved16 = {},
        .pixels = storage + std::size_t{kGuardLines} * static_cast<std::size_t>(rowBytes),
        .rowBytes = rowBytes,
        .reserved36 = {},
    };
    block->storage = storage;
    block->storageBytes = storageBytes;
    return &block.release()->master;
}

void FreeFrame(PPixHand frame) noexcept {
    if (frame == nullptr) return;
    FrameBlock* block = &BlockOf(frame);
    ::operator delete (block->storage, std::align_val_t{kLineAlignment});
    delete block;
}

int64_t FirstDamagedGuardByte(PPixHand frame) noexcept {
    const FrameBlock& block = BlockOf(frame);
    const PPixDescription& description = block.description;
    const auto rowBytes = static_cast<std::size_t>(description.rowBytes);
    const std::size_t lineBytes = static_cast<std::size_t>(description.width) *
                                  static_cast<std::size_t>(description.bytesPerPixel);
    const std::size_t pictureBegin = std::size_t{kGuardLines} * rowBytes;
    const std::size_t pictureEnd = block.storageBytes - pictureBegin;
    for (std::size_t i = 0; i < block.storageBytes; ++i) {
        const bool inPicture = i >= pictureBegin && i < pictureEnd && (i % rowBytes) < lineBytes;
        if (!inPicture && block.storage[i] != kGuardByte) return static_cast<int64_t>(i);
    }
    return -1;
}

}  // namespace opalith::host
