/*
 * Turns channel positions from several sources into one set of short speaker names: a bare channel
 * count, the text of --layout, libsndfile's channel map and libavutil's channel numbers. The
 * lookups give an empty name for a position they do not know, whereas ParseLayout throws, as its
 * text comes from the user.
 */
#include "ChannelNames.h"

#include <sndfile.h>
extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cctype>

#include "HostErrors.h"
#include "OptionValues.h"

namespace barsandtone {
namespace {

constexpr const char* kKnownNames[] = {"L",  "R",  "C",  "LFE", "Ls", "Rs",
                                       "Lc", "Rc", "Cs", "Lb",  "Rb"};

// The casts to unsigned char matter because tolower is undefined for negative values, which a
// plain char can hold.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

ChannelNames UsualChannelNames(int channelCount) {
    switch (channelCount) {
        case 1: return {"C"};
        case 2: return {"L", "R"};
        case 6: return {"L", "R", "C", "LFE", "Ls", "Rs"};
        // Other counts give that many empty names; a negative count gives an empty list.
        default: return ChannelNames(static_cast<std::size_t>(std::max(channelCount, 0)));
    }
}

ChannelNames ParseLayout(std::string_view text) {
    ChannelNames names;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        // When no comma is left, npos as the length takes the rest of the text.
        const std::string_view word =
            text.substr(from, comma == std::string_view::npos ? comma : comma - from);
        const auto known = std::find_if(std::begin(kKnownNames), std::end(kKnownNames),
                                        [&](const char* name) { return SameLetters(word, name); });
        // An empty word matches no name, so empty text, "L,,R" and a trailing comma are all
        // refused, as are spaces around a name.
        if (known == std::end(kKnownNames)) {
            throw UsageError("--layout names " + Quoted(word) +
                             ", not a channel (L, R, C, LFE, Ls, Rs, Lc, Rc, Cs, Lb, Rb)");
        }
        // Stores the table's spelling, not the user's: "lfe,ls" gives LFE and Ls.
        names.emplace_back(*known);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return names;
}

// sideNamed settles what the rear pair is called: Lb and Rb when true, so they do not clash with
// side channels named Ls and Rs, and Ls and Rs themselves when false.
std::string SndfilePositionName(int position, bool sideNamed) {
    switch (position) {
        case SF_CHANNEL_MAP_MONO:
        case SF_CHANNEL_MAP_CENTER:
        case SF_CHANNEL_MAP_FRONT_CENTER: return "C";
        case SF_CHANNEL_MAP_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT: return "L";
        case SF_CHANNEL_MAP_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT: return "R";
        case SF_CHANNEL_MAP_LFE: return "LFE";
        case SF_CHANNEL_MAP_SIDE_LEFT: return "Ls";
        case SF_CHANNEL_MAP_SIDE_RIGHT: return "Rs";
        case SF_CHANNEL_MAP_REAR_LEFT: return sideNamed ? "Lb" : "Ls";
        case SF_CHANNEL_MAP_REAR_RIGHT: return sideNamed ? "Rb" : "Rs";
        case SF_CHANNEL_MAP_REAR_CENTER: return "Cs";
        case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER: return "Lc";
        case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER: return "Rc";
        default: return "";
    }
}

// Follows the same rule for the back pair as SndfilePositionName, so both libraries' layouts get
// matching names; the two must change together.
std::string AvChannelName(int channel, bool sideNamed) {
    switch (channel) {
        case AV_CHAN_FRONT_LEFT: return "L";
        case AV_CHAN_FRONT_RIGHT: return "R";
        case AV_CHAN_FRONT_CENTER: return "C";
        case AV_CHAN_LOW_FREQUENCY: return "LFE";
        case AV_CHAN_SIDE_LEFT: return "Ls";
        case AV_CHAN_SIDE_RIGHT: return "Rs";
        case AV_CHAN_BACK_LEFT: return sideNamed ? "Lb" : "Ls";
        case AV_CHAN_BACK_RIGHT: return sideNamed ? "Rb" : "Rs";
        case AV_CHAN_BACK_CENTER: return "Cs";
        case AV_CHAN_FRONT_LEFT_OF_CENTER: return "Lc";
        case AV_CHAN_FRONT_RIGHT_OF_CENTER: return "Rc";
        default: return "";
    }
}

}  // namespace barsandtone
