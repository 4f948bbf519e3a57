// The names a user types for an identification format, as every host takes
// them (the program's --identify, the MLT and GStreamer `identify` property).
// The expected names are those the README publishes: the display names of
// the module's dialog and the short names verify reports.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Clip/IdentificationFormats.h"

namespace {

using barsandtone::clip::IdentificationChoice;
using barsandtone::clip::IdentificationNameList;
using barsandtone::clip::IdentificationShortNames;

struct TypedName {
    std::string_view typed;
    std::string_view choice;  // what the dialog's popup is picked by
};

// clang-format off
const TypedName kTypedNames[] = {
    // Each display name and each short name.
    {"EBU Stereo (1000 Hz)",   "EBU Stereo (1000 Hz)"},
    {"EBU Stereo (400 Hz)",    "EBU Stereo (400 Hz)"},
    {"EBU Multichannel (5.1)", "EBU Multichannel (5.1)"},
    {"BLITS (5.1)",            "BLITS (5.1)"},
    {"ebu-stereo-1000",        "EBU Stereo (1000 Hz)"},
    {"ebu-stereo-400",         "EBU Stereo (400 Hz)"},
    {"ebu-multichannel",       "EBU Multichannel (5.1)"},
    {"blits",                  "BLITS (5.1)"},
    // In any letter case.
    {"BLITS",                  "BLITS (5.1)"},
    {"Ebu-Stereo-400",         "EBU Stereo (400 Hz)"},
    {"ebu stereo (1000 hz)",   "EBU Stereo (1000 Hz)"},
    {"blits (5.1)",            "BLITS (5.1)"},
    // Anything else as typed, for the dialog to decide on: other spacing, a
    // part of a name, a near miss, nothing.
    {"EBU Stereo(1000 Hz)",    "EBU Stereo(1000 Hz)"},
    {"EBU  Stereo (400 Hz)",   "EBU  Stereo (400 Hz)"},
    {" blits",                 " blits"},
    {"blits ",                 "blits "},
    {"ebu_stereo_1000",        "ebu_stereo_1000"},
    {"blit",                   "blit"},
    {"blitz",                  "blitz"},
    {"ebu-stereo",             "ebu-stereo"},
    {"",                       ""},
};
// clang-format on

TEST(IdentificationFormats, ATypedNameChoosesItsFormatsDisplayNameOrStaysAsTyped) {
    for (const TypedName& c : kTypedNames) {
        EXPECT_EQ(IdentificationChoice(c.typed), c.choice) << '"' << c.typed << '"';
    }
}

TEST(IdentificationFormats, TheRefusalsListEveryShortNameInThePopupsOrder) {
    EXPECT_EQ(IdentificationShortNames(),
              (std::vector<std::string>{"ebu-stereo-1000", "ebu-stereo-400", "ebu-multichannel",
                                        "blits"}));
    EXPECT_EQ(IdentificationNameList(),
              "ebu-stereo-1000, ebu-stereo-400, ebu-multichannel or blits");
}

}  // namespace
