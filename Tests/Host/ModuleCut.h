#pragma once

// Where to cut a copy of the built module so that it ends inside a part the
// loader maps, whatever the build: just past the clip's name, which the module
// keeps in its read-only data. Half the file is not such a place: in a build
// with debug information the whole second half can be sections nobody maps.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace hosttests {

inline std::size_t CutInsideMappedPart(const std::string& module) {
    constexpr std::string_view kClipName = "HD Bars and Tone";
    const std::size_t at = module.find(kClipName);
    EXPECT_NE(at, std::string::npos) << "the module does not hold the clip's name";
    return at == std::string::npos ? module.size() / 2 : at + kClipName.size();
}

}  // namespace hosttests
