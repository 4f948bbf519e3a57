#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "Media/SlatePicture.h"

namespace barsandtone::app {

// --slate-field KEY=VALUE: UTF-8 text whose key is not empty; the value may
// be. Raises UsageError.
media::SlateField ParseSlateField(std::string_view text);

// --slate FILE.json: an object of strings, its members in the file's order.
// Raises UsageError when the file cannot be read, is not JSON, or is not an
// object whose every value is a string.
std::vector<media::SlateField> ReadSlateFile(const std::filesystem::path& file);

}  // namespace barsandtone::app
