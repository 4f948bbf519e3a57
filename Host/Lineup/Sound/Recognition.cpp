#include "Lineup/Sound/Recognition.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Base/Median.h"
#include "Lineup/Sound/LineupSequences.h"

namespace barsandtone::lineup {
namespace {

// A frame counts as silent this far below the loudest frame of the recording.
constexpr double kSilenceBelowLoudest = 1e-3;  // 30 dB
// Below a sine's at -60 dBFS a channel is silent, whatever else is there.
constexpr double kSilenceFloor = 0.5e-6;
// A frame's tone is the model's when their frequencies agree this closely.
constexpr double kToneMatch = 0.03;
// Frames this close to one of the model's edges tell nothing either way.
constexpr double kEdgeGuardSeconds = 0.025;
// Where cycles may begin is voted on in bins of this width.
constexpr double kVoteBinSeconds = 0.005;
constexpr int kOffsetCandidates = 3;
// How far the recording's clock may run from the sequence's.
constexpr double kSlowest = 1.1, kFastest = 0.9;
constexpr double kClearlyBetter = 0.02;
// Below this a sequence does not fit; below it a file channel carries nothing.
constexpr double kSequenceFits = 0.6;
constexpr double kChannelFits = 0.5;

enum class State : uint8_t { kUnknown, kSilent, kTone, kOther };

struct FrameState {
    State state;
    float hz;
};

// The frames as states, frame by frame and channels within.
struct States {
    int64_t frames = 0;
    int channels = 0;
    std::vector<FrameState> at;

    const FrameState& Of(int64_t frame, int channel) const {
        return at[static_cast<std::size_t>(frame * channels + channel)];
    }
};

States ClassifyFrames(const SurveyTracks& tracks) {
    States states;
    states.frames = tracks.frameCount;
    states.channels = tracks.format.channelCount;
    float loudest = 0.0f;
    for (const float ms : tracks.meanSquare) loudest = std::max(loudest, ms);
    const double silentBelow = std::max(kSilenceFloor, kSilenceBelowLoudest * loudest);
    states.at.resize(tracks.meanSquare.size());
    for (int64_t k = 0; k < states.frames; ++k) {
        for (int c = 0; c < states.channels; ++c) {
            FrameState& s = states.at[static_cast<std::size_t>(k * states.channels + c)];
            if (tracks.MeanSquare(k, c) < silentBelow) {
                s = {State::kSilent, 0.0f};
            } else if (!tracks.SpectrumKnown(k, c)) {
                s = {State::kUnknown, 0.0f};
            } else if (tracks.ToneHz(k, c) > 0.0f) {
                s = {State::kTone, tracks.ToneHz(k, c)};
            } else {
                s = {State::kOther, 0.0f};
            }
        }
        // A frame where sound but no tone is heard is programme, not line-up:
        // it tells nothing of any sequence.
        const auto frame = states.at.begin() + static_cast<std::ptrdiff_t>(k * states.channels);
        const auto end = frame + states.channels;
        if (std::none_of(frame, end, [](const FrameState& s) { return s.state == State::kTone; }) &&
            std::any_of(frame, end, [](const FrameState& s) { return s.state == State::kOther; }))
            std::fill(frame, end, FrameState{State::kUnknown, 0.0f});
    }
    return states;
}

// Frequencies that frames share, loudest group first: each a median and how
// many frames hold it.
struct ToneGroup {
    double hz;
    std::size_t frames;
};

std::vector<ToneGroup> GroupTones(const States& states) {
    std::vector<double> tones;
    for (const FrameState& s : states.at) {
        if (s.state == State::kTone) tones.push_back(s.hz);
    }
    std::sort(tones.begin(), tones.end());
    std::vector<ToneGroup> groups;
    for (std::size_t i = 0; i < tones.size();) {
        std::size_t j = i + 1;
        while (j < tones.size() && tones[j] < tones[j - 1] * 1.01) ++j;
        groups.push_back({UpperMedian({tones.begin() + static_cast<std::ptrdiff_t>(i),
                                       tones.begin() + static_cast<std::ptrdiff_t>(j)}),
                          j - i});
        i = j;
    }
    std::sort(groups.begin(), groups.end(),
              [](const ToneGroup& a, const ToneGroup& b) { return a.frames > b.frames; });
    return groups;
}

bool SameTone(double hz, double nominal) {
    return std::fabs(hz / nominal - 1.0) < kToneMatch;
}

std::vector<double> DominantTones(const States& states) {
    std::vector<double> dominant(static_cast<std::size_t>(states.channels));
    for (int c = 0; c < states.channels; ++c) {
        std::vector<double> tones;
        int64_t sounding = 0;
        for (int64_t k = 0; k < states.frames; ++k) {
            const FrameState& s = states.Of(k, c);
            if (s.state == State::kTone) tones.push_back(s.hz);
            if (s.state == State::kTone || s.state == State::kOther) ++sounding;
        }
        if (!tones.empty() &&
            static_cast<double>(tones.size()) >= 0.2 * static_cast<double>(sounding))
            dominant[static_cast<std::size_t>(c)] = UpperMedian(tones);
    }
    return dominant;
}

// How a cyclic sequence lies on the recording.
struct Placement {
    double speed;
    double offset;  // samples
};

// How well each file channel fits each of the model's channels at a placement:
// the share of the model's tone frames where the file has that tone, times the
// share of its silent frames where the file is silent.
struct Fit {
    Placement placement;
    std::vector<std::vector<double>> scores;  // [file channel][model channel]
    double score = 0.0;
    std::vector<std::optional<int>> carries;
};

class ModelMatcher {
  public:
    ModelMatcher(const SequenceModel& model, const States& states, const SurveyTracks& tracks)
        : mModel(model), mStates(states), mTracks(tracks) {
        for (std::size_t m = 0; m < model.channels.size(); ++m) {
            mEdges.push_back(EdgesOfChannel(model, static_cast<int>(m)));
        }
    }

    Fit Evaluate(const Placement& placement) const {
        const int fileChannels = mStates.channels;
        const int modelChannels = static_cast<int>(mModel.channels.size());
        const double fs = mTracks.format.sampleRate;
        const double cycle = mModel.cycleSeconds;
        struct Count {
            int64_t toneFrames = 0, toneHits = 0, silentFrames = 0, silentHits = 0;
        };
        std::vector<Count> counts(static_cast<std::size_t>(fileChannels * modelChannels));
        for (int64_t k = 0; k < mStates.frames; ++k) {
            const double centre = (static_cast<double>(k) + 0.5) * static_cast<double>(mTracks.hop);
            double t = std::fmod((centre - placement.offset) / (fs * placement.speed), cycle);
            if (t < 0.0) t += cycle;
            for (int m = 0; m < modelChannels; ++m) {
                if (NearEdge(m, t)) continue;
                const std::optional<int> run = RunAt(mModel, m, t);
                if (run && !Passed(mModel, m, mModel.runs[static_cast<std::size_t>(*run)]))
                    continue;
                const double hz =
                    run ? mModel.runs[static_cast<std::size_t>(*run)].hz / placement.speed : 0.0;
                for (int c = 0; c < fileChannels; ++c) {
                    const FrameState& s = mStates.Of(k, c);
                    if (s.state == State::kUnknown) continue;
                    Count& count = counts[static_cast<std::size_t>(c * modelChannels + m)];
                    if (run) {
                        ++count.toneFrames;
                        if (s.state == State::kTone && SameTone(s.hz, hz)) ++count.toneHits;
                    } else {
                        ++count.silentFrames;
                        if (s.state == State::kSilent) ++count.silentHits;
                    }
                }
            }
        }
        Fit fit{placement, {}, 0.0, {}};
        fit.scores.assign(static_cast<std::size_t>(fileChannels),
                          std::vector<double>(static_cast<std::size_t>(modelChannels)));
        for (int c = 0; c < fileChannels; ++c) {
            for (int m = 0; m < modelChannels; ++m) {
                const Count& n = counts[static_cast<std::size_t>(c * modelChannels + m)];
                if (n.toneFrames + n.silentFrames == 0) continue;
                const double recall = n.toneFrames ? static_cast<double>(n.toneHits) /
                                                         static_cast<double>(n.toneFrames)
                                                   : 1.0;
                const double silence = n.silentFrames ? static_cast<double>(n.silentHits) /
                                                            static_cast<double>(n.silentFrames)
                                                      : 1.0;
                fit.scores[static_cast<std::size_t>(c)][static_cast<std::size_t>(m)] =
                    recall * silence;
            }
        }
        for (int m = 0; m < modelChannels; ++m) {
            double best = 0.0;
            for (int c = 0; c < fileChannels; ++c)
                best = std::max(
                    best, fit.scores[static_cast<std::size_t>(c)][static_cast<std::size_t>(m)]);
            fit.score += best / modelChannels;
        }
        for (int c = 0; c < fileChannels; ++c) {
            const auto& row = fit.scores[static_cast<std::size_t>(c)];
            const auto best = std::max_element(row.begin(), row.end());
            fit.carries.push_back(best != row.end() && *best >= kChannelFits
                                      ? std::optional<int>(static_cast<int>(best - row.begin()))
                                      : std::nullopt);
        }
        return fit;
    }

    // Where cycles may begin: every pairing of an edge in the recording with a
    // like edge of the model votes for one place.
    std::vector<double> LikelyOffsets(double speed) const {
        const double fs = mTracks.format.sampleRate;
        const double cycleSamples = mModel.cycleSeconds * fs * speed;
        const double bin = kVoteBinSeconds * fs;
        const auto bins = static_cast<std::size_t>(std::ceil(cycleSamples / bin));
        std::vector<double> votes(bins);
        for (const FileEdge& edge : FileEdges()) {
            for (const auto& channelEdges : mEdges) {
                for (const ChannelEdge& model : channelEdges) {
                    if (model.onset != edge.onset) continue;
                    double offset = std::fmod(edge.at - model.at * fs * speed, cycleSamples);
                    if (offset < 0.0) offset += cycleSamples;
                    votes[std::min(bins - 1, static_cast<std::size_t>(offset / bin))] += 1.0;
                }
            }
        }
        // Spread each vote over its neighbours: the frames place edges to 10 ms.
        std::vector<double> spread(bins);
        constexpr double kKernel[] = {1, 2, 3, 2, 1};
        for (std::size_t i = 0; i < bins; ++i) {
            for (int d = -2; d <= 2; ++d) {
                spread[(i + bins - 2 + static_cast<std::size_t>(d + 2)) % bins] +=
                    votes[i] * kKernel[d + 2];
            }
        }
        std::vector<double> offsets;
        for (int n = 0; n < kOffsetCandidates; ++n) {
            const auto best = std::max_element(spread.begin(), spread.end());
            if (best == spread.end() || *best <= 0.0) break;
            const auto at = static_cast<std::size_t>(best - spread.begin());
            offsets.push_back((static_cast<double>(at) + 0.5) * bin);
            // Clear its neighbourhood so that the next candidate is another place.
            const auto clear = static_cast<std::size_t>(std::ceil(0.05 * fs / bin));
            for (std::size_t d = 0; d <= 2 * clear; ++d)
                spread[(at + bins + d - clear) % bins] = 0.0;
        }
        return offsets;
    }

    // Fits the offset to the recording's edges that match the model's
    // edges of the channels the fit says they carry.
    Placement Refine(const Fit& fit) const {
        const double fs = mTracks.format.sampleRate;
        const Placement& p = fit.placement;
        const double cycleSamples = mModel.cycleSeconds * fs * p.speed;
        double n = 0, sx = 0, sy = 0;
        const double halfHop = 0.5 * static_cast<double>(mTracks.hop);
        for (const FileEdge& edge : FileEdges()) {
            const std::optional<int> carried = fit.carries[static_cast<std::size_t>(edge.channel)];
            if (!carried) continue;
            // Frames place onsets up to a frame early and ends up to a frame late.
            const double at = edge.at + (edge.onset ? halfHop : -halfHop);
            double bestResidual = std::numeric_limits<double>::infinity();
            double bestX = 0.0;
            for (const ChannelEdge& model : mEdges[static_cast<std::size_t>(*carried)]) {
                if (model.onset != edge.onset) continue;
                const double cycleIndex =
                    std::round((at - p.offset - model.at * fs * p.speed) / cycleSamples);
                const double x = (cycleIndex * mModel.cycleSeconds + model.at) * fs;
                const double residual = at - (p.offset + x * p.speed);
                if (std::fabs(residual) < std::fabs(bestResidual)) {
                    bestResidual = residual;
                    bestX = x;
                }
            }
            if (std::fabs(bestResidual) > 0.04 * fs) continue;
            n += 1;
            sx += bestX;
            sy += at;
        }
        if (n < 1) return p;
        // Frames place edges too coarsely to measure the clock's rate: that
        // stays the candidate's, and the second pass measures it.
        Placement refined = p;
        refined.offset = (sy - refined.speed * sx) / n;
        return refined;
    }

  private:
    struct FileEdge {
        int channel;
        double at;  // samples
        bool onset;
    };

    std::vector<FileEdge> FileEdges() const {
        std::vector<FileEdge> edges;
        for (int c = 0; c < mStates.channels; ++c) {
            for (int64_t k = 0; k + 1 < mStates.frames; ++k) {
                const State a = mStates.Of(k, c).state;
                const State b = mStates.Of(k + 1, c).state;
                const double at = static_cast<double>((k + 1) * mTracks.hop);
                if (a == State::kSilent && b == State::kTone) edges.push_back({c, at, true});
                if (a == State::kTone && b == State::kSilent) edges.push_back({c, at, false});
            }
        }
        return edges;
    }

    bool NearEdge(int channel, double t) const {
        const double cycle = mModel.cycleSeconds;
        for (const ChannelEdge& edge : mEdges[static_cast<std::size_t>(channel)]) {
            double d = std::fabs(t - edge.at);
            d = std::min(d, cycle - d);
            if (d < kEdgeGuardSeconds) return true;
        }
        return false;
    }

    const SequenceModel& mModel;
    const States& mStates;
    const SurveyTracks& mTracks;
    std::vector<std::vector<ChannelEdge>> mEdges;
};

// The sequence's channels each file channel fits exactly as well as the one
// it carries, where there are several: what was seen never sounds them apart.
std::vector<std::vector<int>> Undecided(const Fit& fit) {
    std::vector<std::vector<int>> undecided(fit.carries.size());
    for (std::size_t c = 0; c < fit.carries.size(); ++c) {
        if (!fit.carries[c]) continue;
        const std::vector<double>& row = fit.scores[c];
        const double carried = row[static_cast<std::size_t>(*fit.carries[c])];
        std::vector<int> alike;
        for (std::size_t m = 0; m < row.size(); ++m) {
            if (std::fabs(row[m] - carried) < 1e-9) alike.push_back(static_cast<int>(m));
        }
        if (alike.size() > 1) undecided[c] = std::move(alike);
    }
    return undecided;
}

// Clock rates at which the recording's strong tones are the model's tones.
std::vector<double> LikelySpeeds(const SequenceModel& model, const std::vector<ToneGroup>& groups) {
    std::vector<double> speeds{1.0};
    std::size_t frames = 0;
    for (const ToneGroup& g : groups) frames += g.frames;
    for (const ToneGroup& g : groups) {
        if (static_cast<double>(g.frames) < 0.05 * static_cast<double>(frames)) continue;
        for (const ToneRun& run : model.runs) {
            const double speed = run.hz / g.hz;
            if (speed < kFastest || speed > kSlowest) continue;
            if (std::none_of(speeds.begin(), speeds.end(),
                             [&](double s) { return std::fabs(s / speed - 1.0) < 2e-4; }))
                speeds.push_back(speed);
        }
    }
    return speeds;
}

Fit BestFit(const SequenceModel& model, const States& states, const SurveyTracks& tracks,
            const std::vector<ToneGroup>& groups) {
    const ModelMatcher matcher(model, states, tracks);
    Fit best{{1.0, 0.0}, {}, -1.0, {}};
    auto refined = [&](const Placement& placement) {
        Fit fit = matcher.Evaluate(placement);
        for (int round = 0; round < 2; ++round) {
            Fit better = matcher.Evaluate(matcher.Refine(fit));
            if (better.score + 1e-9 < fit.score) break;
            fit = std::move(better);
        }
        return fit;
    };
    for (const double speed : LikelySpeeds(model, groups)) {
        for (const double offset : matcher.LikelyOffsets(speed)) {
            Fit fit = refined({speed, offset});
            if (fit.score > best.score) best = std::move(fit);
        }
    }
    // The survey's frequencies are too coarse to tell a clock a few
    // hundredths of a per cent off: another rate than the nominal must fit
    // clearly better, where the nominal is tried at the same place.
    if (best.placement.speed != 1.0 && best.score > 0.0) {
        Fit nominal = refined({1.0, best.placement.offset});
        if (nominal.score + kClearlyBetter >= best.score) best = std::move(nominal);
    }
    return best;
}

// A steady tone: every sounding channel holds one frequency throughout.
double SteadyToneScore(const States& states, double hz) {
    double sum = 0.0;
    int sounding = 0;
    for (int c = 0; c < states.channels; ++c) {
        int64_t known = 0, loud = 0, hits = 0;
        for (int64_t k = 0; k < states.frames; ++k) {
            const FrameState& s = states.Of(k, c);
            if (s.state == State::kUnknown) continue;
            ++known;
            if (s.state != State::kSilent) ++loud;
            if (s.state == State::kTone && SameTone(s.hz, hz)) ++hits;
        }
        if (known == 0 || loud * 10 < known) continue;  // a silent channel: missing, not wrong
        ++sounding;
        // Squared: a channel that falls silent now and then is more likely a
        // sequence's than a steady tone with dropouts.
        const double share = static_cast<double>(hits) / static_cast<double>(known);
        sum += share * share;
    }
    return sounding ? sum / sounding : 0.0;
}

// Whether a channel sounds in a tenth or more of the frames that tell.
bool Sounds(const States& states, int channel) {
    int64_t known = 0, loud = 0;
    for (int64_t k = 0; k < states.frames; ++k) {
        const State state = states.Of(k, channel).state;
        if (state == State::kUnknown) continue;
        ++known;
        if (state != State::kSilent) ++loud;
    }
    return known > 0 && loud * 10 >= known;
}

// A file channel that fits no channel of the sequence well enough, yet is
// dominated by the tone of the one channel that no file channel carries,
// carries that one: a chain that blurs its silences (a codec) does not make it
// missing.
void AssignByTone(const SequenceModel& model, const States& states, Recognition& result) {
    const auto modelChannels = static_cast<int>(model.channels.size());
    for (int m = 0; m < modelChannels; ++m) {
        if (std::find(result.carries.begin(), result.carries.end(), std::optional<int>(m)) !=
            result.carries.end())
            continue;
        const double hz = model.channels[static_cast<std::size_t>(m)].hz / result.speed;
        std::vector<std::size_t> candidates;
        for (std::size_t c = 0; c < result.carries.size(); ++c) {
            if (result.carries[c]) continue;
            int64_t tones = 0, matching = 0;
            for (int64_t k = 0; k < states.frames; ++k) {
                const FrameState& s = states.Of(k, static_cast<int>(c));
                if (s.state != State::kTone) continue;
                ++tones;
                if (SameTone(s.hz, hz)) ++matching;
            }
            if (matching >= 5 && 2 * matching >= tones) candidates.push_back(c);
        }
        // Only where no other channel of the sequence shares that tone.
        const bool unique = std::count_if(model.channels.begin(), model.channels.end(),
                                          [&](const SequenceChannel& other) {
                                              return SameTone(other.hz / result.speed, hz);
                                          }) == 1;
        if (candidates.size() == 1 && unique) result.carries[candidates.front()] = m;
    }
}

}  // namespace

// Longer than any break of a sequence on every channel at once (EBU stereo's
// and BLITS's are a quarter to half a second).
constexpr double kTrailingSilenceSeconds = 1.0;

// Silence after the line-up tells nothing of which sequence sounded (a
// leader's black, the pause before programme, a countdown's lone pop after
// it), but would count against every sequence's tones and for whichever has a
// break where it falls: the frames are read up to where every channel first
// falls silent for longer than any break of a sequence, and none of that
// silence counts.
States UpToTheFirstLongSilence(States states, const SurveyTracks& tracks,
                               std::optional<int64_t>& silentFromFrame) {
    const auto longest = static_cast<int64_t>(std::ceil(
        kTrailingSilenceSeconds * tracks.format.sampleRate / static_cast<double>(tracks.hop)));
    bool sounded = false;
    int64_t silentSince = -1;
    for (int64_t k = 0; k < states.frames; ++k) {
        bool tone = false;
        for (int c = 0; c < states.channels; ++c)
            tone = tone || states.Of(k, c).state == State::kTone;
        if (tone) {
            sounded = true;
            silentSince = -1;
        } else if (sounded && silentSince < 0) {
            silentSince = k;
        }
        if (silentSince >= 0 && k - silentSince >= longest) {
            silentFromFrame = silentSince;
            states.frames = silentSince;
            states.at.resize(static_cast<std::size_t>(states.frames * states.channels));
            break;
        }
    }
    return states;
}

// Silence before the line-up (a capture's start, sound late on its picture)
// tells no more: it is no break of a sequence, and where the tone begins is no
// edge of one, for a line-up may begin anywhere in its cycle. Without this, a
// few milliseconds of it would read as a sequence whose cycle begins there.
States FromTheFirstTone(States states) {
    for (int64_t k = 0; k < states.frames; ++k) {
        const auto frame = states.at.begin() + static_cast<std::ptrdiff_t>(k * states.channels);
        const auto end = frame + states.channels;
        if (std::any_of(frame, end, [](const FrameState& s) { return s.state == State::kTone; }))
            break;
        std::fill(frame, end, FrameState{State::kUnknown, 0.0f});
    }
    return states;
}

Recognition Recognise(const SurveyTracks& tracks) {
    std::optional<int64_t> silentFromFrame;
    const States states =
        UpToTheFirstLongSilence(FromTheFirstTone(ClassifyFrames(tracks)), tracks, silentFromFrame);
    const std::vector<ToneGroup> groups = GroupTones(states);
    Recognition result;
    if (silentFromFrame) {
        result.silentFromSample = (tracks.firstFrame + *silentFromFrame) * tracks.hop;
    }
    result.dominantHz = DominantTones(states);
    for (int c = 0; c < states.channels; ++c) result.sounds.push_back(Sounds(states, c));
    result.carries.assign(static_cast<std::size_t>(tracks.format.channelCount), std::nullopt);

    struct Scored {
        SequenceId id;
        double score;
        double speed;
        std::vector<std::optional<int>> carries;
    };
    std::vector<Scored> scored;
    for (const SequenceModel& model : Sequences()) {
        if (model.cycleSeconds <= 0.0) continue;
        // A tone at or above half the sample rate cannot be in the recording.
        if (std::any_of(model.runs.begin(), model.runs.end(), [&](const ToneRun& run) {
                return run.hz * kSlowest >= 0.5 * tracks.format.sampleRate;
            }))
            continue;
        Fit fit = BestFit(model, states, tracks, groups);
        // A sequence of fewer channels than sound in the file explains only some of them.
        int sounding = 0, explained = 0;
        for (int c = 0; c < states.channels; ++c) {
            if (!Sounds(states, c)) continue;
            ++sounding;
            const auto i = static_cast<std::size_t>(c);
            if (i < fit.carries.size() && fit.carries[i]) ++explained;
        }
        if (sounding > static_cast<int>(model.channels.size()))
            fit.score *= static_cast<double>(explained) / sounding;
        scored.push_back({model.id, fit.score, fit.placement.speed, fit.carries});
        if (fit.score > result.score) {
            result.sequence = model.id;
            result.score = fit.score;
            result.speed = fit.placement.speed;
            result.cycleStart = fit.placement.offset;
            result.carries = fit.carries;
            result.undecided = Undecided(fit);
        }
    }
    // A steady tone explains a recording as well as a sequence whose breaks it
    // does not reach: the simpler answer wins a tie.
    if (!groups.empty()) {
        const double steady = SteadyToneScore(states, groups.front().hz);
        if (steady >= result.score - 1e-6 && steady > 0.0) {
            result.sequence = SequenceId::kSteadyTone;
            result.score = steady;
            result.speed = 1.0;
            result.cycleStart = 0.0;
            result.toneHz = groups.front().hz;
            result.carries.assign(result.carries.size(), std::nullopt);
            result.undecided.clear();
        }
    }
    result.cycleStart += static_cast<double>(tracks.firstFrame * tracks.hop);
    if (result.sequence != SequenceId::kUnknown && result.sequence != SequenceId::kSteadyTone)
        AssignByTone(SequenceOf(result.sequence), states, result);
    if (result.score < kSequenceFits) {
        result.sequence = SequenceId::kUnknown;
        result.carries.assign(result.carries.size(), std::nullopt);
        result.undecided.clear();
    }
    // Another sequence that fits as well, and whose tones explain as many
    // channels, is no less likely: naming either would be a guess.
    if (result.sequence != SequenceId::kUnknown && result.sequence != SequenceId::kSteadyTone) {
        const auto carried = [](const Recognition& r) {
            return std::count_if(r.carries.begin(), r.carries.end(),
                                 [](const std::optional<int>& m) { return m.has_value(); });
        };
        for (const Scored& other : scored) {
            if (other.id == result.sequence || other.score + kClearlyBetter < result.score)
                continue;
            Recognition theirs;
            theirs.speed = other.speed;
            theirs.carries = other.carries;
            AssignByTone(SequenceOf(other.id), states, theirs);
            if (carried(theirs) >= carried(result)) result.alike.push_back(other.id);
        }
        if (!result.alike.empty()) {
            result.alike.insert(result.alike.begin(), result.sequence);
            result.sequence = SequenceId::kUnknown;
            result.carries.assign(result.carries.size(), std::nullopt);
            result.undecided.clear();
        }
    }
    return result;
}

bool HoldsTheSteadyTone(const Recognition& recognition, int channel) {
    if (recognition.sequence != SequenceId::kSteadyTone) return false;
    const auto c = static_cast<std::size_t>(channel);
    const double hz = c < recognition.dominantHz.size() ? recognition.dominantHz[c] : 0.0;
    return hz > 0.0 && std::fabs(hz / recognition.toneHz - 1.0) < kToneMatch;
}

}  // namespace barsandtone::lineup
