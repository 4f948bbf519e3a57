#pragma once

#include <string>
#include <vector>

#include "ResourceFiles.h"

// The resources of the fixture module (see CMakeLists.txt), each as it is
// asked for, in varied letter case, and the fixture file holding its bytes.
namespace testsupport {

// Windows names a numbered resource in text as "#number"; the Linux notes
// carry the number as its decimal text.
#if defined(_WIN32)
inline constexpr const char* kFixtureNumber = "#16000";
#else
inline constexpr const char* kFixtureNumber = "16000";
#endif

inline constexpr NamedResource kFixtureResources[] = {
    {"VESK", "TONESETTINGSWITHIDENTIFIERSDIALOG", "layout.txt"},
    {"vesk", "ToneSettingsWithIdentifiersDialog", "layout.txt"},
    {"VeSk", "tonesettingswithidentifiersdialog", "layout.txt"},
    {"PIPL", kFixtureNumber, "binary.bin"},
    {"pipl", kFixtureNumber, "binary.bin"},
    {"EMPTY", "NOTHING", "empty.bin"},
    {"odd", "three", "odd.txt"},
};

inline std::vector<char> FixtureBytes(const std::string& file) {
    return FileBytes(std::string(FIXTURES_DIR) + "/" + file);
}

}  // namespace testsupport
