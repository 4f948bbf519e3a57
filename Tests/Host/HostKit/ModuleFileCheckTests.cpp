// The host kit looks at a module file before it loads it or reads its
// resources: truncated copies of the built module, files that are not regular
// files and files too large for a module are refused with their reason,
// never handed to the loader.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "../ModuleCut.h"
#include "../ScratchFolder.h"
#include "HostKit/ModuleFileCheck.h"
#include "HostKit/ModuleLibrary.h"
#include "HostKit/ModuleResourceFile.h"

namespace {

namespace fs = std::filesystem;

std::string ModuleBytes() {
    std::ifstream in(barsandtone::hostkit::DefaultModuleFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ModuleFileCheck : public hosttests::ScratchFolderTest {
  protected:
    fs::path Copy(const std::string& bytes) const {
        const fs::path file =
            mRoot / ("copy" + barsandtone::hostkit::DefaultModuleFile().extension().string());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
};

// Loads the file and answers the message of the refusal, or "" when it loaded.
std::string LoadRefusal(const fs::path& file) {
    try {
        const barsandtone::hostkit::ModuleLibrary library(file);
        return "";
    } catch (const barsandtone::hostkit::ModuleLoadError& error) {
        return error.what();
    }
}

std::string ResourceRefusal(const fs::path& file) {
    try {
        barsandtone::hostkit::ReadModuleResource(file, "PIPL", "16000");
        return "";
    } catch (const std::runtime_error& error) {
        return error.what();
    }
}

TEST_F(ModuleFileCheck, TheBuiltModuleLoadsAndAWholeCopyToo) {
    EXPECT_EQ(LoadRefusal(barsandtone::hostkit::DefaultModuleFile()), "");
    EXPECT_EQ(LoadRefusal(Copy(ModuleBytes())), "");
}

// Where the copy ends: in its first bytes, or inside a part that the loader maps.
struct Truncation {
    const char* name;
    std::size_t (*where)(const std::string& module);
};

constexpr Truncation kTruncations[] = {
    {"FirstTenthOfAPercent", [](const std::string& module) { return module.size() / 1000; }},
    {"InItsData", hosttests::CutInsideMappedPart},
};

class ModuleFileTruncation : public ModuleFileCheck,
                             public testing::WithParamInterface<Truncation> {};

TEST_P(ModuleFileTruncation, IsRefusedBeforeTheLoaderMapsIt) {
    const std::string bytes = ModuleBytes();
    const fs::path copy = Copy(bytes.substr(0, GetParam().where(bytes)));
    const std::string refusal = LoadRefusal(copy);
    EXPECT_EQ(refusal.rfind("cannot load module " + copy.string() + ": truncated", 0), 0u)
        << refusal;
}

INSTANTIATE_TEST_SUITE_P(Copies, ModuleFileTruncation, testing::ValuesIn(kTruncations),
                         [](const testing::TestParamInfo<Truncation>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ModuleFileCheck, AFolderIsNoModuleFile) {
    EXPECT_NE(LoadRefusal(mRoot).find(mRoot.string() + ": not a regular file"), std::string::npos);
    EXPECT_NE(ResourceRefusal(mRoot).find("not a regular file"), std::string::npos);
}

TEST_F(ModuleFileCheck, AFileLargerThanAnyModuleIsNotRead) {
    const fs::path file = Copy(ModuleBytes());
    fs::resize_file(file,
                    barsandtone::hostkit::kLargestModuleFile + 1);  // sparse: nothing is written
    EXPECT_NE(LoadRefusal(file).find("larger than 256 MiB"), std::string::npos);
    EXPECT_NE(ResourceRefusal(file).find("larger than 256 MiB"), std::string::npos);
}

}  // namespace
