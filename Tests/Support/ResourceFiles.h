#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "kelcore/UTF16String.h"

namespace testsupport {

// The bytes of a resource's source file, to compare with what a module carries.
inline std::vector<char> FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string Text(const std::vector<char>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A resource name or type as the host's wide string.
inline kelcore::UTF16String Wide(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

// A resource looked up by type and name, and the fixture file holding its bytes.
struct NamedResource {
    const char* type;
    const char* name;
    const char* file;
};

}  // namespace testsupport
