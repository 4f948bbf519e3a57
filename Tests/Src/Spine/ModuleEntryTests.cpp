// The library-entry routine: the module object is created once, at process
// attach, and every notification answers TRUE.

#include <gtest/gtest.h>

#include "HostKit/Importer.h"
#include "ModuleEntry.h"
#include "ORVFoundation/ModuleRegistryHost.h"

namespace {

TEST(ModuleEntry, OnlyProcessAttachCreatesTheModuleObject) {
    int dummyInstance = 0;
    // The count is compared with its value at the start, because modules created earlier in the
    // same process may already have raised it.
    const int64_t createdBefore = ORV::host::CreatedModuleCount();
    EXPECT_EQ(ModuleEntry(&dummyInstance, kProcessAttach, nullptr), 1);
    EXPECT_EQ(ORV::host::CreatedModuleCount(), createdBefore + 1);
    // Besides the named reasons, the unlisted value 7 must also answer 1 and create nothing.
    for (uint32_t reason : {kThreadAttach, kThreadDetach, kProcessDetach, 7u}) {
        EXPECT_EQ(ModuleEntry(&dummyInstance, reason, nullptr), 1) << "reason " << reason;
    }
    EXPECT_EQ(ORV::host::CreatedModuleCount(), createdBefore + 1);
}

TEST(ModuleEntry, LoadingTheModuleCreatesOneObjectAndUnloadingReleasesIt) {
    const int64_t createdBefore = ORV::host::CreatedModuleCount();
    const int64_t liveBefore = ORV::host::LiveModuleCount();
    {
        // The importer lives only within this block, so its destructor has run before the live
        // count is read again.
        barsandtone::hostkit::Importer importer;
        EXPECT_EQ(ORV::host::CreatedModuleCount(), createdBefore + 1);
        EXPECT_EQ(ORV::host::LiveModuleCount(), liveBefore + 1);
        EXPECT_EQ(importer.FixedReply(), 100);
    }
    // Only the live count returns to its start; the created count is not expected to fall.
    EXPECT_EQ(ORV::host::LiveModuleCount(), liveBefore);
}

}  // namespace
