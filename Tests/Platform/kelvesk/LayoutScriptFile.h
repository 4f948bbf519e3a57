#pragma once

#include <fstream>
#include <iterator>
#include <string>

// The dialog layout that the module carries, as its bytes.
inline std::string TheLayoutScript() {
    std::ifstream file(LAYOUT_SCRIPT, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
