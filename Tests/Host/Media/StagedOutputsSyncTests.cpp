// That a staged file is on the disk before any name leads to it: this test
// program puts itself between the host's pieces and the C library's fsync,
// and notes what each call found in the folder.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Media/StagedOutputs.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using barsandtone::media::StagedFile;
using barsandtone::media::StagedOutputs;

struct SyncCall {
    int descriptor;
    bool finalNamesThere;  // any of the watched final names existed at the call
};

std::vector<SyncCall> gCalls;
std::vector<fs::path> gWatched;

}  // namespace

extern "C" int fsync(int descriptor) {
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    bool there = false;
    for (const fs::path& name : gWatched) {
        std::error_code ignored;
        there = there || fs::exists(fs::symlink_status(name, ignored));
    }
    gCalls.push_back({descriptor, there});
    return real(descriptor);
}

namespace {

class StagedOutputsSync : public hosttests::ScratchFolderTest,
                          public testing::WithParamInterface<StagedOutputs::Staging> {};

TEST_P(StagedOutputsSync, EveryFileReachesTheDiskBeforeItsNameIsThere) {
    StagedOutputs outputs(mRoot, GetParam());
    std::vector<int> descriptors;
    for (const char* name : {"a.txt", "b.txt"}) {
        const StagedFile file = outputs.Stage(name);
        std::ofstream(file.openPath) << name;
        descriptors.push_back(file.descriptor);
        gWatched.push_back(file.finalPath);
    }
    gCalls.clear();
    outputs.Commit();
    for (const int descriptor : descriptors) {
        bool synced = false;
        for (const SyncCall& call : gCalls) {
            if (call.descriptor == descriptor) synced = synced || !call.finalNamesThere;
        }
        EXPECT_TRUE(synced) << "descriptor " << descriptor << " was not synced before the commit";
    }
    EXPECT_TRUE(fs::exists(mRoot / "a.txt") && fs::exists(mRoot / "b.txt"));
    gWatched.clear();
}

INSTANTIATE_TEST_SUITE_P(Staging, StagedOutputsSync,
                         testing::Values(StagedOutputs::Staging::kUnnamed,
                                         StagedOutputs::Staging::kHidden),
                         [](const testing::TestParamInfo<StagedOutputs::Staging>& info) {
                             return info.param == StagedOutputs::Staging::kUnnamed ? "Unnamed"
                                                                                   : "Hidden";
                         });

}  // namespace
