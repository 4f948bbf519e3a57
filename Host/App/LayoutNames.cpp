/*
 * Brings the ways of saying which speaker a channel feeds to one list of short names, so that they
 * can be compared. The names come from a typed layout, from speaker mask bits, from libsndfile
 * positions by way of those bits, or from the channel count alone. Entry i of a list belongs to
 * channel i, and an empty name keeps the place of a channel without a known speaker.
 */
#include "LayoutNames.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>

#include "HostErrors.h"
#include "OptionValues.h"
#include "WavChannelLayout.h"

namespace barsandtone {
namespace {

// Speaker mask bits: front left 0 ... front right of centre 7, back centre 8,
// side left 9, side right 10.
constexpr int kBackLeft = 4, kBackRight = 5, kSideLeft = 9, kSideRight = 10;

// clang-format off
struct Position {
    int sndfile;
    int maskBit;
};
// Several positions share a bit: mono, centre and front centre are all bit 2, and plain left and
// right equal front left and right.
constexpr Position kSndfilePositions[] = {
    {SF_CHANNEL_MAP_MONO,                   2},
    {SF_CHANNEL_MAP_LEFT,                   0},
    {SF_CHANNEL_MAP_RIGHT,                  1},
    {SF_CHANNEL_MAP_CENTER,                 2},
    {SF_CHANNEL_MAP_FRONT_LEFT,             0},
    {SF_CHANNEL_MAP_FRONT_RIGHT,            1},
    {SF_CHANNEL_MAP_FRONT_CENTER,           2},
    {SF_CHANNEL_MAP_LFE,                    3},
    {SF_CHANNEL_MAP_REAR_LEFT,              kBackLeft},
    {SF_CHANNEL_MAP_REAR_RIGHT,             kBackRight},
    {SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER,   6},
    {SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER,  7},
    {SF_CHANNEL_MAP_REAR_CENTER,            8},
    {SF_CHANNEL_MAP_SIDE_LEFT,              kSideLeft},
    {SF_CHANNEL_MAP_SIDE_RIGHT,             kSideRight},
};
// clang-format on

bool SameLetters(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal would otherwise read past a shorter `b`. The
    // casts matter too: tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool Has(const std::vector<int>& bits, int bit) {
    return std::find(bits.begin(), bits.end(), bit) != bits.end();
}

}  // namespace

std::vector<std::string> UsualChannelNames(int channelCount) {
    switch (channelCount) {
        case 1: return {"C"};
        case 2: return {"L", "R"};
        case 6: return {"L", "R", "C", "LFE", "Ls", "Rs"};
        default:
            // Other counts give that many empty names, so 4 gives four. A negative count is raised
            // to 0 before the cast, which would turn it into a huge size.
            return std::vector<std::string>(static_cast<std::size_t>(std::max(channelCount, 0)));
    }
}

std::vector<std::string> ParseLayout(std::string_view text) {
    std::vector<std::string> names;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        const std::string_view word =
            text.substr(from, comma == std::string_view::npos ? comma : comma - from);
        std::string name;
        // The search ends at the first bit without a name. An empty word, as in "L,,R" or after a
        // trailing comma, therefore matches nothing and is refused below.
        for (int bit = 0; !SpeakerName(bit).empty(); ++bit) {
            // The table's spelling is stored, not the user's, so "lfe" becomes "LFE".
            if (SameLetters(word, SpeakerName(bit))) name = SpeakerName(bit);
        }
        if (name.empty()) {
            throw UsageError("--layout names " + Quoted(word) +
                             ", not a speaker (L, R, C, LFE, Ls, Rs, Lc, Rc, Cs, Lss, Rss, ...)");
        }
        names.push_back(name);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return names;
}

std::vector<std::string> SpeakerNamesOfBits(const std::vector<int>& maskBits) {
    // Decided once over the whole list: bits 0 1 2 3 9 10 have their last two read as 4 and 5,
    // while a list that also holds 4 or 5 keeps 9 and 10 as they are.
    const bool sideSurrounds = !Has(maskBits, kBackLeft) && !Has(maskBits, kBackRight);
    std::vector<std::string> names;
    for (int bit : maskBits) {
        if (sideSurrounds && bit == kSideLeft) bit = kBackLeft;
        if (sideSurrounds && bit == kSideRight) bit = kBackRight;
        names.push_back(bit >= 0 ? SpeakerName(bit) : "");
    }
    return names;
}

int SndfilePositionBit(int position) {
    for (const Position& p : kSndfilePositions) {
        if (p.sndfile == position) return p.maskBit;
    }
    return -1;
}

}  // namespace barsandtone
