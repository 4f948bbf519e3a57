/*
 * Turns what recognition and measurement found in a recording into a LineupReport: its confidence,
 * section and cycle, a row for each channel, and a list of problems worded for a person. The
 * channel rows are filled first, and most of the problem checks then read those rows rather than
 * the raw measurements. Findings that have a place in time are handled apart: those that pair up
 * as a rerouted channel become one problem, and the rest are grouped by kind and time. Work is
 * done in the recording's own channel numbers. Detail texts are written in the file's numbers from
 * the start, while the stored indices are translated in a last step.
 */
#include "Lineup/Sound/ReportBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "Base/Median.h"
#include "Lineup/Sound/LineupSequences.h"

namespace barsandtone::lineup {
namespace {

// Relative to the nominal: at 1000 Hz, more than 1 Hz off is reported.
constexpr double kFrequencyTolerance = 0.001;
constexpr double kTimingToleranceSeconds = 0.001;
// A sample, less what the measure may be off by.
constexpr double kDelayTolerance = 0.9;
// Applied at both ends: up to 10 degrees counts as in phase, above 170 as opposite, and what lies
// between is told as lateness.
constexpr double kPhaseToleranceDegrees = 10.0;
// A delay that only edges tell is trusted from a millisecond on.
constexpr double kEdgeOnlyDelayToleranceSeconds = 0.001;
constexpr double kDcLimit = 1e-3;  // -60 dBFS
// Findings of several channels this close in time are one problem.
constexpr double kTogetherSeconds = 0.1;

// The amplitude must be above zero: 0.1 gives -20 dB, but 0 gives minus infinity. Hence the tests
// for > 0 before a peak or a THD+N comes here, and the fabs around a DC offset.
double Db(double amplitude) {
    return 20.0 * std::log10(amplitude);
}

// The values must be doubles, as the formats use %f. A format may use fewer than three, since
// printf ignores surplus arguments. Text beyond 159 characters is cut off, not overrun.
std::string Text(const char* format, double a, double b = 0.0, double c = 0.0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The items in a sentence: "a, b and c" with lastJoin " and ".
template <typename Items, typename Name>
std::string Listed(const Items& items, const char* lastJoin, Name name) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The separator goes in front of each item but the first, and lastJoin replaces the comma
        // only before the last. Two items therefore give "a and b", one gives "a", and none an
        // empty string.
        if (i > 0) text += i + 1 == items.size() ? lastJoin : ", ";
        text += name(items[i]);
    }
    return text;
}

// "channel 3 (LFE)": a file channel for a person.
std::string ChannelLabel(int fileChannel, const std::string& name) {
    return "channel " + std::to_string(fileChannel) + (name.empty() ? "" : " (" + name + ")");
}

// Serves for one report: it keeps references to its arguments, which must outlive it, and Build
// moves the report out.
class ReportBuilder {
  public:
    ReportBuilder(const AnalysisOptions& options, const Recognition& recognition,
                  const Measurements& measured, std::optional<double> loudnessLufs,
                  StreamFormat format, const std::vector<int>& fileChannels)
        : mOptions(options),
          mRecognition(recognition),
          mMeasured(measured),
          mFileChannels(fileChannels) {
        mReport.sequence = recognition.sequence;
        mReport.sampleRate = format.sampleRate;
        mReport.channelCount = format.channelCount;
        mReport.frameCount = measured.frames;
        mReport.durationSeconds = static_cast<double>(measured.frames) / format.sampleRate;
        mReport.loudnessLufs = loudnessLufs;
        // An unknown sequence and a steady tone have no model, so mModel stays null for them. Code
        // that reads the model must be reached only when it is set.
        if (recognition.sequence != SequenceId::kUnknown &&
            recognition.sequence != SequenceId::kSteadyTone) {
            mModel = &SequenceOf(recognition.sequence);
        }
    }

    // The order matters. Channels fills the rows that Problems reads, Problems needs the section
    // to place findings in time, and the file's numbering comes last.
    LineupReport Build() {
        Confidence();
        if (mMeasured.sectionStart && mMeasured.sectionEnd) {
            Section section;
            section.startSample = *mMeasured.sectionStart;
            section.endSample = *mMeasured.sectionEnd;
            section.startSeconds = static_cast<double>(section.startSample) / mReport.sampleRate;
            section.endSeconds = static_cast<double>(section.endSample) / mReport.sampleRate;
            mReport.section = section;
        }
        // The cycle's length and its start are measured apart, so the report may have one without
        // the other. Without a model both stay empty.
        if (mModel) {
            if (mMeasured.cycleSamples)
                mReport.cycleSeconds = *mMeasured.cycleSamples / mReport.sampleRate;
            mReport.cycleStartSample = mMeasured.firstCycleStart;
        }
        Channels();
        Problems();
        // Problems are ordered by the order of the ProblemKind enumerators. The stable sort keeps
        // those of one kind as they were added, so channel order survives within a kind.
        std::stable_sort(mReport.problems.begin(), mReport.problems.end(),
                         [](const Problem& a, const Problem& b) { return a.kind < b.kind; });
        // Must come after everything else: until here an index also selects the entry in
        // mMeasured.channels, which goes by the recording's numbering.
        ToFileChannels();
        // A member is not moved by a plain return, hence the explicit move. The builder's report
        // is spent afterwards.
        return std::move(mReport);
    }

  private:
    // The recording's channel `c` as the file numbers it.
    int FileChannel(int c) const {
        // With a map of {4, 5}, channel 0 becomes 4 and channel 1 becomes 5. An empty map, or an
        // index past its end, leaves the number as it is.
        const auto i = static_cast<std::size_t>(c);
        return i < mFileChannels.size() ? mFileChannels[i] : c;
    }

    void ToFileChannels() {
        if (mFileChannels.empty()) return;
        for (ChannelReport& channel : mReport.channels) channel.index = FileChannel(channel.index);
        for (Problem& problem : mReport.problems) {
            for (int& c : problem.channels) c = FileChannel(c);
        }
    }

    // Needs the duration set in the constructor, and gives a value from 0 to 1 because the score
    // is clamped first.
    void Confidence() {
        const double score = std::clamp(mRecognition.score, 0.0, 1.0);
        // Here the confidence is in the verdict "unknown": a best score of 0.3 gives 0.7, since
        // the less anything fits, the surer that verdict is.
        if (mReport.sequence == SequenceId::kUnknown) {
            mReport.confidence = 1.0 - score;
        } else if (mModel) {
            // Less than a cycle shows only part of the sequence.
            const double cycle = mModel->cycleSeconds * mRecognition.speed;
            // The model's cycle is stretched by the speed to recording time before the comparison.
            // With a 10 s cycle at speed 1, a 4 s recording and a score of 0.9 give 0.9 * 0.4 =
            // 0.36; from a whole cycle on, the score stands.
            mReport.confidence = score * std::min(1.0, mReport.durationSeconds / cycle);
        } else {
            mReport.confidence = score;
        }
    }

    // A level the model publishes relative to its main tones, as it is held
    // against the nominal.
    double ExpectedDb(double amplitude) const {
        // The loudest channel of the model is what sits at the nominal level. With a main
        // amplitude of 0.5 and a nominal of -18 dBFS, a channel of amplitude 0.25 is expected at
        // -18 - 12.04 + 6.02 = -24.02 dBFS. Needs mModel.
        double main = 0.0;
        for (const SequenceChannel& channel : mModel->channels)
            main = std::max(main, channel.amplitude);
        return mOptions.nominalLevelDbfs + Db(amplitude) - Db(main);
    }

    // A list shorter than the channel count is allowed: the channels past its end get an empty
    // name, which Identities takes as nothing to check.
    std::string ExpectedName(int c) const {
        const auto i = static_cast<std::size_t>(c);
        return i < mOptions.expectedNames.size() ? mOptions.expectedNames[i] : "";
    }

    // Makes one row per channel, in order, so a row's index equals its place. The measures,
    // carries and dominantHz are read without a bounds check and must have an entry for each
    // channel.
    void Channels() {
        std::vector<double> levels, tones;
        for (int c = 0; c < mReport.channelCount; ++c) {
            const ChannelMeasure& m = mMeasured.channels[static_cast<std::size_t>(c)];
            ChannelReport channel;
            channel.index = c;
            channel.expected = ExpectedName(c);
            channel.clippedSamples = m.clipped;
            channel.polarity = m.polarity;
            channel.delaySamples = m.delay;
            const auto& carried = mRecognition.carries[static_cast<std::size_t>(c)];
            if (mModel && carried) {
                const SequenceChannel& identity =
                    mModel->channels[static_cast<std::size_t>(*carried)];
                channel.carries = identity.name;
                channel.nominalHz = identity.hz;
                if (m.tone)
                    channel.levelErrorDb = Db(m.tone->amplitude) - ExpectedDb(identity.amplitude);
                // The identity is withdrawn only after it has given the nominal frequency and
                // level, so those are still checked. Without it, Identities can count the channel
                // neither as misrouted nor as a duplicate; UndecidedChannels reports it instead.
                if (!Undecided(c).empty()) channel.carries.reset();
            }
            if (m.tone) {
                channel.levelDbfs = Db(m.tone->amplitude);
                channel.frequencyHz = m.tone->hz;
                channel.phaseDegrees = m.phaseDegrees;
                channel.dcOffset = m.offset;
                // A ratio of zero has no value in dB, so the field then stays empty.
                if (m.thdPlusNoise && *m.thdPlusNoise > 0.0)
                    channel.thdPlusNoiseDb = Db(*m.thdPlusNoise);
                levels.push_back(*channel.levelDbfs);
                tones.push_back(m.tone->hz);
            } else {
                // What can be said of a channel that carries nothing known.
                if (m.peak > 0.0f) channel.levelDbfs = Db(m.peak);
                const double hz = mRecognition.dominantHz[static_cast<std::size_t>(c)];
                // If the channel also has an identity, its nominal frequency is set already, so
                // Measures can still report that this dominant tone is off.
                if (hz > 0.0) channel.frequencyHz = hz;
                // Copied from the measures above, but withdrawn here so that a channel without a
                // measured tone is not reported as inverted or late.
                channel.polarity.reset();
                channel.delaySamples.reset();
            }
            mReport.channels.push_back(channel);
        }
        // A steady tone has no frequency of its own: its channels are held
        // against each other, and their level against the nominal.
        if (mReport.sequence == SequenceId::kSteadyTone && !levels.empty()) {
            // The median keeps one stray channel from moving the reference: tones of 1000, 1000
            // and 1010 Hz give 1000, so just the third is 1 % off and reported.
            const double hz = Median(tones);
            for (ChannelReport& channel : mReport.channels) {
                // Channels without a tone keep their level error and nominal empty, and
                // SilentChannels reports them instead.
                if (!mMeasured.channels[static_cast<std::size_t>(channel.index)].tone) continue;
                channel.levelErrorDb = *channel.levelDbfs - mOptions.nominalLevelDbfs;
                channel.nominalHz = hz;
            }
        }
    }

    // For problems with no place in time: the last three fields stay empty. Channels are given in
    // the recording's numbers, as ToFileChannels translates them later.
    void Add(ProblemKind kind, std::vector<int> channels, std::string detail) {
        mReport.problems.push_back({kind, std::move(channels), std::move(detail), {}, {}, {}});
    }

    // The number is translated here because ToFileChannels changes index fields only and cannot
    // reach into a text that is already written.
    std::string Label(int c) const { return ChannelLabel(FileChannel(c), ExpectedName(c)); }

    // Tells first what is wrong with the sequence as a whole, then which channel carries what,
    // then each channel's measures, and last what happened over time.
    void Problems() {
        // Comes before the plain unknown case, because a tie also leaves the sequence unknown and
        // would otherwise be told as nothing recognised.
        if (!mRecognition.alike.empty()) {
            const std::string names = Listed(mRecognition.alike, " and ", [](SequenceId id) {
                return std::string(SequenceName(id));
            });
            Add(ProblemKind::kSequence, {},
                "the line-up fits " + names + " alike: too little of it to tell them apart");
        } else if (mReport.sequence == SequenceId::kUnknown) {
            Add(ProblemKind::kSequence, {}, "no line-up sequence recognised");
        } else if (mOptions.expectedSequence && *mOptions.expectedSequence != mReport.sequence) {
            Add(ProblemKind::kSequence, {},
                std::string("expected ") + SequenceName(*mOptions.expectedSequence) + ", found " +
                    SequenceName(mReport.sequence));
        }
        if (mReport.sequence != SequenceId::kUnknown && !mReport.section)
            Add(ProblemKind::kSequence, {}, "no line-up section");
        if (mModel) Identities();
        if (mReport.sequence == SequenceId::kSteadyTone) SilentChannels();
        for (const ChannelReport& channel : mReport.channels) Measures(channel);
        // Held against the model's own length, not one scaled by the recognised speed, so the
        // speed does not excuse a cycle that is too long or short. 10.002 s against 10 s is 2 ms
        // off and reported.
        if (mModel && mReport.cycleSeconds &&
            std::fabs(*mReport.cycleSeconds - mModel->cycleSeconds * 1.0) >
                kTimingToleranceSeconds) {
            Add(ProblemKind::kTiming, {},
                Text("the cycle lasts %.4f s instead of %.4f s", *mReport.cycleSeconds,
                     mModel->cycleSeconds));
        }
        // All clipped channels share one problem, unlike the findings of Measures, which are told
        // channel by channel.
        std::vector<int> clipped;
        for (const ChannelReport& channel : mReport.channels) {
            if (channel.clippedSamples > 0) clipped.push_back(channel.index);
        }
        if (!clipped.empty())
            Add(ProblemKind::kClipped, clipped, "samples at or beyond full scale");
        Findings();
    }

    std::string At(int64_t sample) const {
        return Text("%.3f s", static_cast<double>(sample) / mReport.sampleRate);
    }

    std::string Labels(const std::vector<int>& channels) const {
        return Listed(channels, " and ", [this](int c) { return Label(c); });
    }

    // A channel silent where it should sound while another sounds, at the same
    // times, where it should be silent: the second carries the first's channel
    // from then on. Answers the findings that tell nothing else.
    std::vector<Finding> Rerouted(const std::vector<Finding>& findings) {
        const auto together = static_cast<int64_t>(kTogetherSeconds * mReport.sampleRate);
        // Both the start and the end must agree within 0.1 s, which is 4800 samples at 48 kHz. A
        // shared start alone does not make a pair.
        auto alike = [&](const Finding& a, const Finding& b) {
            return std::llabs(a.from - b.from) <= together && std::llabs(a.to - b.to) <= together;
        };
        std::vector<bool> used(findings.size());
        struct Move {
            int from, to;  // channel `to` carries what `from` should
            int64_t at;
            std::size_t silent, sounds;
        };
        std::vector<Move> moves;
        for (std::size_t i = 0; i < findings.size(); ++i) {
            if (findings[i].what != Finding::What::kSilent) continue;
            for (std::size_t j = 0; j < findings.size(); ++j) {
                if (findings[j].what != Finding::What::kSounds || used[j] ||
                    findings[j].channel == findings[i].channel || !alike(findings[i], findings[j]))
                    continue;
                moves.push_back({findings[i].channel, findings[j].channel,
                                 std::min(findings[i].from, findings[j].from), i, j});
                // A finding belongs to one pair at most: the first free match is taken and the
                // search for this silent channel ends.
                used[i] = used[j] = true;
                break;
            }
        }
        std::vector<bool> told(moves.size());
        for (std::size_t m = 0; m < moves.size(); ++m) {
            if (told[m]) continue;
            const Move& move = moves[m];
            int64_t at = move.at;
            std::string detail;
            std::vector<int> channels{move.from, move.to};
            std::sort(channels.begin(), channels.end());
            // A swap shows up as two moves in opposite directions: channel 2 silent while 3
            // sounds, and 3 silent while 2 sounds. The second is marked as told so that both give
            // one problem, dated by the earlier of the two.
            const auto back = std::find_if(moves.begin(), moves.end(), [&](const Move& other) {
                return other.from == move.to && other.to == move.from;
            });
            if (back != moves.end()) {
                told[static_cast<std::size_t>(back - moves.begin())] = true;
                at = std::min(at, back->at);
                detail = Labels(channels) + " swap from " + At(at);
            } else {
                detail =
                    Label(move.to) + " carries what " + Label(move.from) + " should from " + At(at);
            }
            told[m] = true;
            mReport.problems.push_back({ProblemKind::kChange, channels, detail, at,
                                        static_cast<double>(at) / mReport.sampleRate,
                                        std::nullopt});
        }
        std::vector<Finding> rest;
        for (std::size_t i = 0; i < findings.size(); ++i) {
            if (!used[i]) rest.push_back(findings[i]);
        }
        return rest;
    }

    // What the continuity and the runs saw within the section, a problem for
    // each thing seen at one time, with every channel it was seen on.
    void Findings() {
        // Without a section there are no bounds to judge findings by, so none is reported, nor the
        // count of those left out.
        if (!mReport.section) return;
        const int64_t from = mReport.section->startSample, to = mReport.section->endSample;
        const auto together = static_cast<int64_t>(kTogetherSeconds * mReport.sampleRate);
        struct Group {
            Finding first;
            int64_t to;
            std::vector<int> channels;
        };
        std::vector<Finding> within;
        for (const Finding& f : mMeasured.findings) {
            // A finding that starts outside the section is dropped whole, while one that runs past
            // the end is cut there. In a section from 48000 to 480000, a finding from 470000 to
            // 500000 becomes 470000 to 480000.
            if (f.from >= to || f.from < from) continue;
            Finding finding = f;
            finding.from = std::max(finding.from, from);
            finding.to = std::min(finding.to, to);
            within.push_back(finding);
        }
        // Has to run before the grouping: it pairs single channels, and a group has already merged
        // several of them.
        within = Rerouted(within);
        std::vector<Group> groups;
        for (const Finding& finding : within) {
            // Compared with the group's first finding, whose span is never widened, so a group
            // cannot creep along in time. At 48 kHz with a first start at 96000, a finding at
            // 99000 may join, but one at 102000 may not, though it is just 3000 after the second.
            const auto joins = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
                return g.first.what == finding.what &&
                       std::llabs(g.first.from - finding.from) <= together &&
                       std::llabs(g.to - finding.to) <= together;
            });
            if (joins != groups.end()) {
                joins->channels.push_back(finding.channel);
                std::sort(joins->channels.begin(), joins->channels.end());
            } else {
                groups.push_back({finding, finding.to, {finding.channel}});
            }
        }
        for (const Group& g : groups) {
            // The times and the values seen and before are those of the group's first finding;
            // further channels add just their names to the text.
            const Finding& f = g.first;
            const std::string who = Labels(g.channels);
            const std::string span = " from " + At(f.from) + " to " + At(g.to);
            // Stays as it is for a channel that is silent or sounds where it should not; the other
            // cases set their own kind.
            ProblemKind kind = ProblemKind::kDropout;
            std::string detail;
            switch (f.what) {
                case Finding::What::kSilent:
                    detail = who + (g.channels.size() > 1 ? " are" : " is") + " silent" + span +
                             " where the line-up sounds";
                    break;
                case Finding::What::kSounds:
                    detail = who + (g.channels.size() > 1 ? " sound" : " sounds") + span +
                             " where the line-up is silent";
                    break;
                case Finding::What::kLevel:
                    kind = ProblemKind::kChange;
                    detail = who + (g.channels.size() > 1 ? " are" : " is") +
                             Text(" at %.2f dBFS instead of %.2f dBFS", f.seen, f.before) + span;
                    break;
                case Finding::What::kFrequency:
                    kind = ProblemKind::kChange;
                    detail = who + (g.channels.size() > 1 ? " sound" : " sounds") +
                             Text(" %.2f Hz instead of %.2f Hz", f.seen, f.before) + span;
                    break;
                case Finding::What::kPolarity:
                    kind = ProblemKind::kChange;
                    detail = who + (g.channels.size() > 1 ? " turn" : " turns") +
                             Text(" over against the reference (%.0f degrees)", f.seen) + span;
                    break;
                case Finding::What::kDistorted:
                    kind = ProblemKind::kDistortion;
                    detail = who + (g.channels.size() > 1 ? " have" : " has") +
                             Text(" a THD+N of %.1f dB", f.seen) + span;
                    break;
            }
            Problem problem{kind,
                            g.channels,
                            detail,
                            f.from,
                            static_cast<double>(f.from) / mReport.sampleRate,
                            std::nullopt};
            mReport.problems.push_back(problem);
        }
        // The count goes through double because Text formats doubles; %.0f prints it as a whole
        // number.
        if (mMeasured.findingsLeftOut > 0) {
            Add(ProblemKind::kDropout, {},
                Text("and %.0f more things the line-up does not explain",
                     static_cast<double>(mMeasured.findingsLeftOut)));
        }
    }

    // Returns a reference, so the empty answer must be a static that outlives the call. The list
    // may be shorter than the channel count; channels past its end count as decided.
    const std::vector<int>& Undecided(int c) const {
        static const std::vector<int> kNone;
        const auto i = static_cast<std::size_t>(c);
        return i < mRecognition.undecided.size() ? mRecognition.undecided[i] : kNone;
    }

    // File channels the line-up seen cannot tell apart: neither routed nor
    // missing, but not checked either.
    void UndecidedChannels() {
        // Channels with the same candidate list share one problem: if channels 4 and 5 both have
        // {4, 5}, one text names both and says they carry either. Needs mModel for the names.
        std::map<std::vector<int>, std::vector<int>> groups;  // by the channels they may carry
        for (int c = 0; c < mReport.channelCount; ++c) {
            if (!Undecided(c).empty()) groups[Undecided(c)].push_back(c);
        }
        for (const auto& [candidates, channels] : groups) {
            const std::string names = Listed(candidates, " or ", [this](int m) {
                return std::string(mModel->channels[static_cast<std::size_t>(m)].name);
            });
            Add(ProblemKind::kSequence, channels,
                Labels(channels) + (channels.size() > 1 ? " carry " : " carries ") + names +
                    ": too little of the line-up to tell which");
        }
    }

    // Works from both sides: first from the file's channels, for those that carry something other
    // than expected, then from the sequence's, for those found twice or not at all.
    void Identities() {
        UndecidedChannels();
        std::map<std::string, std::vector<int>> carriers;
        for (const ChannelReport& channel : mReport.channels) {
            if (!channel.carries) continue;
            carriers[*channel.carries].push_back(channel.index);
            // The expected name is compared with the position of what is carried, not with the
            // sequence's own name for it. An empty expectation matches anything.
            if (!channel.expected.empty() && channel.expected != PositionOf(*channel.carries)) {
                Add(ProblemKind::kRouting, {channel.index},
                    Label(channel.index) + " carries " + *channel.carries);
            }
        }
        for (const SequenceChannel& identity : mModel->channels) {
            const auto found = carriers.find(identity.name);
            if (found != carriers.end()) {
                if (found->second.size() > 1) {
                    std::string where;
                    for (const int c : found->second)
                        where += (where.empty() ? "" : ", ") + std::to_string(FileChannel(c));
                    Add(ProblemKind::kDuplicate, found->second,
                        std::string(identity.name) + " is in channels " + where);
                }
                continue;
            }
            // The index comes from the element's address, which works only while the loop takes a
            // reference into the model's contiguous array. A copy would give a meaningless number.
            const int m = static_cast<int>(&identity - mModel->channels.data());
            // A channel of the sequence that some undecided file channel may carry is not called
            // missing, as it could well be there.
            if (std::any_of(mRecognition.undecided.begin(), mRecognition.undecided.end(),
                            [&](const std::vector<int>& candidates) {
                                return std::find(candidates.begin(), candidates.end(), m) !=
                                       candidates.end();
                            }))
                continue;
            // The problem is pinned on the file channels that should have held it. With no
            // expected names the list is empty, and the problem names no channel.
            std::vector<int> expectedThere;
            for (const ChannelReport& channel : mReport.channels) {
                if (channel.expected == PositionOf(identity.name))
                    expectedThere.push_back(channel.index);
            }
            Add(ProblemKind::kMissing, expectedThere,
                std::string(identity.name) + " is in no channel");
        }
    }

    void SilentChannels() {
        for (const ChannelReport& channel : mReport.channels) {
            if (!mMeasured.channels[static_cast<std::size_t>(channel.index)].tone)
                Add(ProblemKind::kMissing, {channel.index},
                    Label(channel.index) + " holds no tone");
        }
    }

    // Each check runs only if its value was measured, so an empty field is passed over, not taken
    // as good or bad. One channel may give several problems.
    void Measures(const ChannelReport& channel) {
        const int c = channel.index;
        // An empty optional compares unequal to any value, so an unmeasured polarity adds nothing.
        if (channel.polarity == Polarity::kInverted)
            Add(ProblemKind::kInverted, {c}, Label(c) + " is inverted");
        // Wherever a level error is set, the level itself is set too, so the text can read it
        // untested.
        if (channel.levelErrorDb && std::fabs(*channel.levelErrorDb) > mOptions.levelToleranceDb) {
            Add(ProblemKind::kLevel, {c},
                Label(c) + Text(" is %+.2f dB off its level (%.2f dBFS)", *channel.levelErrorDb,
                                *channel.levelDbfs));
        }
        if (channel.nominalHz && channel.frequencyHz &&
            std::fabs(*channel.frequencyHz / *channel.nominalHz - 1.0) > kFrequencyTolerance) {
            Add(ProblemKind::kFrequency, {c},
                Label(c) + Text(" sounds %.2f Hz instead of %.2f Hz", *channel.frequencyHz,
                                *channel.nominalHz));
        }
        const bool coarse = mMeasured.channels[static_cast<std::size_t>(c)].delayFromEdgesOnly;
        // At 48 kHz this is 48 samples for a delay told by edges alone, against 0.9 of a sample
        // otherwise.
        const double tolerance =
            coarse ? kEdgeOnlyDelayToleranceSeconds * mReport.sampleRate : kDelayTolerance;
        if (channel.delaySamples && std::fabs(*channel.delaySamples) >= tolerance) {
            Add(ProblemKind::kDelay, {c},
                Label(c) + Text(" is %+.1f samples off the reference", *channel.delaySamples));
        }
        // A channel that turns over part way has no one phase: the change tells it.
        const bool turns = std::any_of(
            mMeasured.findings.begin(), mMeasured.findings.end(),
            [&](const Finding& f) { return f.channel == c && f.what == Finding::What::kPolarity; });
        if (!turns && channel.phaseDegrees &&
            std::fabs(*channel.phaseDegrees) > kPhaseToleranceDegrees) {
            const double phase = *channel.phaseDegrees;
            // Near 180 degrees a single tone cannot tell inversion from half a period of delay, so
            // the text offers both.
            if (std::fabs(phase) > 180.0 - kPhaseToleranceDegrees) {
                Add(ProblemKind::kPhase, {c},
                    Label(c) +
                        Text(" is %.1f degrees out of phase with the reference: inverted, or "
                             "late by half a period",
                             std::fabs(phase)));
            } else if (channel.frequencyHz) {
                const double period = mReport.sampleRate / *channel.frequencyHz;
                // A negative phase means late. At 1000 Hz and 48 kHz the period is 48 samples: -90
                // degrees gives 12 samples late, while +90 gives -12, which becomes 36 by adding a
                // period. Whole periods more cannot be told from phase, as the text says.
                double late = -phase / 360.0 * period;
                if (late < 0.0) late += period;
                Add(ProblemKind::kPhase, {c},
                    Label(c) + Text(" is %+.1f degrees off the reference: late by %.1f samples, or "
                                    "by that and whole periods of %.1f samples",
                                    phase, late, period));
            }
        }
        // The offset may have either sign, so its size is tested and turned into dB: -0.002 is
        // reported as about -54 dBFS.
        if (channel.dcOffset && std::fabs(*channel.dcOffset) > kDcLimit) {
            Add(ProblemKind::kDc, {c},
                Label(c) + Text(" sits on a DC offset of %+.4f (%.1f dBFS)", *channel.dcOffset,
                                Db(std::fabs(*channel.dcOffset))));
        }
    }

    const AnalysisOptions& mOptions;
    const Recognition& mRecognition;
    const Measurements& mMeasured;
    const std::vector<int>& mFileChannels;  // empty: the recording's are the file's
    // Null for an unknown sequence and for a steady tone.
    const SequenceModel* mModel = nullptr;
    LineupReport mReport;
};

}  // namespace

// Takes the channel numbers as they stand, for the label, the expected name and the problem alike,
// with no translation. The problems are appended at the end, without sorting the list by kind
// again.
void AddUnjudged(LineupReport& report, const std::vector<UnjudgedChannel>& channels,
                 const AnalysisOptions& options) {
    for (const UnjudgedChannel& u : channels) {
        const auto i = static_cast<std::size_t>(u.channel);
        const std::string name = i < options.expectedNames.size() ? options.expectedNames[i] : "";
        const std::string why = u.silent ? " is silent, and no line-up found in the file has a "
                                           "channel left for it: it is not judged"
                                         : " sounds, and carries no line-up found in the file: "
                                           "it is not judged";
        report.problems.push_back(
            {ProblemKind::kUnjudged, {u.channel}, ChannelLabel(u.channel, name) + why, {}, {}, {}});
    }
}

// The builder lives only within this expression, so the references it holds stay valid. An empty
// fileChannels means the numbers need no translation.
LineupReport BuildReport(const AnalysisOptions& options, const Recognition& recognition,
                         const Measurements& measured, std::optional<double> loudnessLufs,
                         StreamFormat format, const std::vector<int>& fileChannels) {
    return ReportBuilder(options, recognition, measured, loudnessLufs, format, fileChannels)
        .Build();
}

}  // namespace barsandtone::lineup
