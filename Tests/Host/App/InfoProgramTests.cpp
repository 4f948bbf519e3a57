// `barsandtone info` end to end: what it tells of the module.

#include <gtest/gtest.h>

#include <string>

#include "HostProgram.h"

namespace {

using hosttests::HostProgram;
using hosttests::Outcome;

TEST_F(HostProgram, InfoNamesTheModuleAndWhatItAnswers) {
    const Outcome outcome = Run({"info"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    for (const char* line :
         {"Display name: HD Bars and Tone (key $$$/Sorvane/Importers/Talvek/Name)\n",
          "Match name: PLOV HD Bars and Tone\n", "Category: Importer\n", "Kind: IMPT (importer)\n",
          "Version field eSVR: 0x00000003\n",
          // The property list's name and the exported symbol, each for what it is.
          "Entry point named in the property list: xFilter (not the one this host calls)\n",
          "Entry point exported and called: xImportEntry\n",
          "Flags: the module sets 4 of the 4 flag fields\n"}) {
        EXPECT_NE(outcome.out.find(line), std::string::npos) << line << outcome.out;
    }
    EXPECT_NE(outcome.out.find("'HDBR' (0x48444252)"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("0x37785556 ycbcr32f"), std::string::npos) << outcome.out;
    // Statuses and record offsets only when asked for.
    EXPECT_EQ(outcome.out.find("answered"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("offset"), std::string::npos) << outcome.out;

    const Outcome verbose = Run({"info", "--verbose"});
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_NE(verbose.out.find("Flags (DeclareFlags answered 400): offset 28 = 1, 32 = 1, 36 = 1, "
                               "40 = 0, 44 = 1\n"),
              std::string::npos)
        << verbose.out;
}

}  // namespace
