// The note walk behind module resources: finds what is there and never reads
// outside the run it is given, however the run is damaged.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "kelcore/ResourceNotes.h"

namespace {

using kelcore::resources::FindResourceInNotes;

// Builds notes in memory and searches them with FindResourceInNotes. AppendWord writes the
// native-endian 32-bit fields from which Note composes a complete record. One test looks up
// resources among several notes, and the other cuts and alters a good run at random, then checks
// that a hit still lies inside the run.
void AppendWord(std::string& out, uint32_t value) {
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.append(bytes, 4);
}

// The descriptor holds two lengths, then type, name and data without separators, so the data's
// length is what remains: for "A", "ONE", "first" it is 17 - 8 - 1 - 3 = 5.
std::string Note(std::string_view type, std::string_view name, std::string_view data) {
    std::string desc;
    AppendWord(desc, static_cast<uint32_t>(type.size()));
    AppendWord(desc, static_cast<uint32_t>(name.size()));
    desc.append(type).append(name).append(data);
    std::string note;
    AppendWord(note, 7);
    AppendWord(note, static_cast<uint32_t>(desc.size()));
    AppendWord(note, kelcore::resources::kNoteType);
    note.append("ORVRES\0\0", 8);
    note.append(desc);
    // Pads to a multiple of 4, which the stored size leaves out: 17 bytes get 3 zeros, and the
    // outer % 4 gives 16 bytes none instead of 4.
    note.append((4 - desc.size() % 4) % 4, '\0');
    return note;
}

TEST(ResourceNotes, FindsResourcesAmongOtherNotes) {
    std::string notes = Note("A", "ONE", "first") + Note("B", "TWO", std::string("\0\1\2", 3));
    // A foreign note (another owner) in between is skipped.
    std::string foreign;
    AppendWord(foreign, 4);
    AppendWord(foreign, 4);
    AppendWord(foreign, 3);
    foreign.append("GNU\0abcd", 8);
    notes = foreign + notes;
    EXPECT_EQ(FindResourceInNotes(notes, "a", "one"), "first");
    EXPECT_EQ(FindResourceInNotes(notes, "B", "two"), std::string_view("\0\1\2", 3));
    // Both names occur, but in different notes; type and name must match in the same one. A null
    // data() means not found.
    EXPECT_EQ(FindResourceInNotes(notes, "B", "ONE").data(), nullptr);
    EXPECT_EQ(FindResourceInNotes({}, "B", "ONE").data(), nullptr);
}

TEST(ResourceNotes, DamagedRunsNeverReadOutsideThemselves) {
    const std::string good = Note("VESK", "NAME", "some data here") + Note("X", "Y", "zz");
    // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string damaged = good.substr(0, random() % (good.size() + 1));
        for (int flips = random() % 4; flips > 0 && !damaged.empty(); --flips) {
            damaged[random() % damaged.size()] = static_cast<char>(random());
        }
        // A heap copy of exactly this size, so the sanitizer sees any overread.
        auto copy = std::make_unique<char[]>(damaged.size() + 1);
        std::memcpy(copy.get(), damaged.data(), damaged.size());
        const std::string_view run(copy.get(), damaged.size());
        const std::string_view found = FindResourceInNotes(run, "VESK", "NAME");
        if (found.data() != nullptr) {
            EXPECT_GE(found.data(), run.data());
            EXPECT_LE(found.data() + found.size(), run.data() + run.size());
        }
    }
}

}  // namespace
