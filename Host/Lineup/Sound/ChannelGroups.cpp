#include "Lineup/Sound/ChannelGroups.h"

#include <algorithm>

#include "Lineup/Sound/LineupSequences.h"

namespace barsandtone::lineup {
namespace {

bool Names(const Recognition& recognition) {
    return recognition.sequence != SequenceId::kUnknown;
}

// The channels of `group` (at their places in `recognition`) that sound and
// that the recognised line-up does not explain.
std::vector<int> Unexplained(const std::vector<int>& group, const Recognition& recognition) {
    std::vector<int> left;
    for (std::size_t i = 0; i < group.size(); ++i) {
        const bool sounds = i < recognition.sounds.size() && recognition.sounds[i];
        const bool carried = i < recognition.carries.size() && recognition.carries[i];
        const bool undecided =
            i < recognition.undecided.size() && !recognition.undecided[i].empty();
        // A steady tone explains every channel that holds it.
        const bool steady = HoldsTheSteadyTone(recognition, static_cast<int>(i));
        if (sounds && !carried && !undecided && !steady) left.push_back(group[i]);
    }
    return left;
}

// The silent channels of a group beyond those its sequence may miss: a
// BLITS on six of eight channels leaves two that nothing tells the purpose
// of. A sequence with a channel missing may have it in a silent one.
std::vector<int> SpareSilences(const ChannelGroup& group) {
    const Recognition& r = group.recognition;
    if (r.sequence == SequenceId::kUnknown || r.sequence == SequenceId::kSteadyTone) return {};
    std::vector<int> carried, silent;
    for (std::size_t i = 0; i < group.channels.size(); ++i) {
        if (i < r.carries.size() && r.carries[i]) {
            carried.push_back(*r.carries[i]);
        } else if ((i >= r.undecided.size() || r.undecided[i].empty()) &&
                   (i >= r.sounds.size() || !r.sounds[i])) {
            silent.push_back(group.channels[i]);
        }
    }
    std::sort(carried.begin(), carried.end());
    carried.erase(std::unique(carried.begin(), carried.end()), carried.end());
    const std::size_t undecided = static_cast<std::size_t>(std::count_if(
        r.undecided.begin(), r.undecided.end(), [](const auto& u) { return !u.empty(); }));
    const std::size_t model = SequenceOf(r.sequence).channels.size();
    const std::size_t missing = model - std::min(model, carried.size() + undecided);
    return silent.size() > missing ? silent : std::vector<int>{};
}

std::vector<int> Without(const std::vector<int>& channels, const std::vector<int>& taken) {
    std::vector<int> left;
    std::set_difference(channels.begin(), channels.end(), taken.begin(), taken.end(),
                        std::back_inserter(left));
    return left;
}

}  // namespace

ChannelGroups FindChannelGroups(const SurveyTracks& tracks) {
    std::vector<int> all(static_cast<std::size_t>(tracks.format.channelCount));
    for (std::size_t c = 0; c < all.size(); ++c) all[c] = static_cast<int>(c);
    ChannelGroups found;
    found.groups.push_back({all, Recognise(tracks)});
    if (!Names(found.groups.front().recognition)) return found;
    std::vector<int> left = Unexplained(all, found.groups.front().recognition);
    std::vector<ChannelGroup> more;
    while (!left.empty()) {
        ChannelGroup group{left, Recognise(ChannelsOf(tracks, left))};
        const std::vector<int> unexplained = Unexplained(group.channels, group.recognition);
        if (!Names(group.recognition) || unexplained.size() == left.size()) break;
        left = unexplained;
        // Recognised again without the channels it does not explain.
        if (!left.empty()) {
            group.channels = Without(group.channels, left);
            group.recognition = Recognise(ChannelsOf(tracks, group.channels));
        }
        more.push_back(std::move(group));
    }
    if (!more.empty()) {
        // The group that fits all channels best keeps what no other takes,
        // the unjudged among them, recognised on its own.
        std::vector<int> first = all;
        for (const ChannelGroup& group : more) first = Without(first, group.channels);
        found.groups.front() = {first, Recognise(ChannelsOf(tracks, first))};
        std::move(more.begin(), more.end(), std::back_inserter(found.groups));
        std::sort(
            found.groups.begin(), found.groups.end(),
            [](const ChannelGroup& a, const ChannelGroup& b) { return a.channels < b.channels; });
    }
    for (const int c : left) found.unjudged.push_back({c, false});
    for (const ChannelGroup& group : found.groups) {
        for (const int c : SpareSilences(group)) found.unjudged.push_back({c, true});
    }
    std::sort(
        found.unjudged.begin(), found.unjudged.end(),
        [](const UnjudgedChannel& a, const UnjudgedChannel& b) { return a.channel < b.channel; });
    return found;
}

}  // namespace barsandtone::lineup
