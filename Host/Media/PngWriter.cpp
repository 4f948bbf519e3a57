#include "Media/PngWriter.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Media/MediaError.h"

namespace barsandtone::media {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors through a callback that must not return: it keeps the
// message and jumps back into WriteRows, which holds no object with a destructor.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    *reason = message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Writes through an open libpng writer; false when libpng reported an error.
bool WriteRows(png_structp png, png_infop info, std::FILE* file, const RgbImage& image) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()),
                 static_cast<png_uint_32>(image.Height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.Height(); ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(image.Line(y)));
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

void WritePng(const StagedFile& file, const RgbImage& image) {
    const std::string name = file.finalPath.string();
    // A stream of its own over the staged descriptor, which stays open for the commit.
    const int descriptor = dup(file.descriptor);
    FilePtr output(descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr);
    if (!output) {
        const int error = errno;
        if (descriptor >= 0) close(descriptor);
        throw MediaError("cannot write " + name + ": " + std::strerror(error));
    }

    std::string reason = "out of memory";
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool written = info != nullptr && WriteRows(png, info, output.get(), image);
    png_destroy_write_struct(&png, &info);
    if (!written) throw MediaError("cannot write " + name + ": " + reason);

    std::FILE* closing = output.release();
    if (std::fclose(closing) != 0) {
        throw MediaError("cannot write " + name + ": " + std::strerror(errno));
    }
}

}  // namespace barsandtone::media
