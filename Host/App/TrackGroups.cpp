/*
 * Turns the text of --tracks into sound groups, or raises UsageError at the first rule it finds
 * broken. ParseTrackGroups cuts the text at its commas and hands each piece to ParseGroup, which
 * splits it at the first colon into a channel count and a line-up. The rules that concern the
 * groups together, the use of the tone settings and the channel total, wait until every group is
 * parsed, so a malformed group is reported ahead of them.
 */
#include "App/TrackGroups.h"

#include <algorithm>
#include <string>
#include <utility>

#include "App/OptionValues.h"
#include "Base/ChannelLayout.h"
#include "Base/HostErrors.h"
#include "Base/Suggestions.h"
#include "Clip/IdentificationFormats.h"

namespace barsandtone::app {
namespace {

// Serves ParseGroup's error message and suggestion only. Matching does not go through this list,
// so a new line-up word needs a branch there as well.
std::vector<std::string> LineupNames() {
    std::vector<std::string> names = {"tone", "silence"};
    for (std::string& name : clip::IdentificationShortNames()) names.push_back(std::move(name));
    return names;
}

leader::SoundGroup ParseGroup(std::string_view item, const clip::DialogChoices& tone) {
    const std::string what = "--tracks group " + Quoted(item);
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) {
        throw UsageError(what + " is not LAYOUT:LINE-UP (such as stereo:ebu-stereo-1000)");
    }
    const std::string_view layout = item.substr(0, colon);
    const std::string_view lineup = item.substr(colon + 1);
    leader::SoundGroup group;
    // A layout that is no known name is read as a count: 4:silence gives four silent channels.
    const std::optional<int32_t> named = ChannelCountNamed(layout);
    group.channelCount = named ? *named
                               : static_cast<int32_t>(ParseWhole(what + " (channels)", layout, 1,
                                                                 kMostLeaderChannels));
    if (lineup == "silence") {
        group.silent = true;
    } else if (lineup == "tone") {
        group.choices.frequencyHz = tone.frequencyHz;
        group.choices.levelDbfs = tone.levelDbfs;
    } else if (const clip::IdentificationFormat* format = clip::IdentificationFormatNamed(lineup)) {
        if (format->channelCount != group.channelCount) {
            throw UsageError(what + ": " + std::string(format->displayName) + " is made for " +
                             leader::LayoutName(format->channelCount) + ", not " +
                             leader::LayoutName(group.channelCount));
        }
        // The line-up may have been typed as a short name; the group carries the display name
        // either way.
        group.choices.identifyAs = std::string(format->displayName);
    } else {
        throw UsageError(what + ": the line-up must be " + NameList(LineupNames(), ", ") +
                         " (or an identification's display name)" +
                         DidYouMean(lineup, LineupNames()));
    }
    return group;
}

}  // namespace

std::vector<leader::SoundGroup> ParseTrackGroups(std::string_view text,
                                                 const clip::DialogChoices& tone) {
    std::vector<leader::SoundGroup> groups;
    int32_t channels = 0;
    std::string_view rest = text;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        // Catches an empty text, a doubled comma and a trailing one: after "stereo:tone," the rest
        // is empty and the next round stops here.
        if (item.empty()) throw UsageError("--tracks " + Quoted(text) + " has an empty group");
        groups.push_back(ParseGroup(item, tone));
        channels += groups.back().channelCount;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // ParseGroup marks silent and identified groups, so a group with neither mark is a tone group.
    const bool toneGroup = std::any_of(groups.begin(), groups.end(), [](const auto& group) {
        return !group.silent && !group.choices.identifyAs;
    });
    if ((tone.frequencyHz || tone.levelDbfs) && !toneGroup) {
        throw UsageError("--frequency and --level set the tone groups of --tracks, and " +
                         Quoted(text) + " has none");
    }
    // Groups that are each within the limit can still exceed it together: 20:tone,16:silence makes
    // 36.
    if (channels > kMostLeaderChannels) {
        throw UsageError("--tracks " + Quoted(text) + " holds " + std::to_string(channels) +
                         " channels; a leader carries " + std::to_string(kMostLeaderChannels) +
                         " at most");
    }
    return groups;
}

}  // namespace barsandtone::app
