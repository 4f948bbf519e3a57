/*
 * Writes the result of a line-up analysis as one JSON object or as a text report for a terminal.
 * Both forms take the same analysis report and a set of additions from the caller, which bring
 * further problems, ready-made JSON members, ready-made text and a pass flag of their own. The
 * additions go in after the analysis's own results and before the verdict, which comes last and is
 * worked out by one shared function so that the two forms agree. The helpers above the two public
 * functions format single channels, problems, sections and groups, and nothing is kept between
 * calls.
 */
#include "App/VerifyReport.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "App/JsonText.h"
#include "App/ValidUtf8.h"
#include "Base/NumberText.h"

namespace barsandtone::app {
namespace {

using lineup::ChannelReport;
using lineup::LineupReport;

// Both sides must pass. The additions count through their `passed` flag, not through their list of
// problems, so a caller who adds a problem that should fail the file has to clear the flag too.
std::string Verdict(const LineupReport& report, const ReportAdditions& more) {
    return report.Passed() && more.passed ? "pass" : "fail";
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        // A plain char may be signed, and a byte such as 0xC3 would then be negative and index
        // outside the digits. As unsigned it is 195: 195 >> 4 is 12 and 195 & 15 is 3, giving
        // "c3".
        const auto u = static_cast<unsigned char>(c);
        out += kDigits[u >> 4];
        out += kDigits[u & 15];
    }
    return out;
}

// ---- JSON

std::string Numbers(const std::vector<int>& numbers) {
    std::vector<std::string> items;
    for (const int n : numbers) items.push_back(std::to_string(n));
    return JsonArrayLine(items);
}

// A value that was not measured becomes null, and so does an empty expected name, so that the set
// of members is the same for every channel. `index` is written as it is, but `group` counts from
// zero inside the report and from one in the output, to match the numbers given to the groups.
std::string ChannelJson(const ChannelReport& c) {
    return JsonObject(
        {{"index", std::to_string(c.index)},
         {"expected", c.expected.empty() ? "null" : JsonString(c.expected)},
         {"carries", JsonStringOrNull(c.carries)},
         {"polarity", c.polarity ? JsonString(lineup::PolarityName(*c.polarity)) : "null"},
         {"levelDbfs", JsonFixedOrNull(c.levelDbfs, 2)},
         {"levelErrorDb", JsonFixedOrNull(c.levelErrorDb, 2)},
         {"frequencyHz", JsonFixedOrNull(c.frequencyHz, 2)},
         {"nominalHz", JsonFixedOrNull(c.nominalHz, 2)},
         {"delaySamples", JsonFixedOrNull(c.delaySamples, 1)},
         {"clippedSamples", std::to_string(c.clippedSamples)},
         {"phaseDegrees", JsonFixedOrNull(c.phaseDegrees, 1)},
         {"dcOffset", JsonFixedOrNull(c.dcOffset, 6)},
         {"thdPlusNoiseDb", JsonFixedOrNull(c.thdPlusNoiseDb, 1)},
         {"group", c.group ? std::to_string(*c.group + 1) : "null"}},
        "    ");
}

std::string ProblemJson(const lineup::Problem& p) {
    return JsonObject({{"kind", JsonString(lineup::ProblemKindName(p.kind))},
                       {"channels", Numbers(p.channels)},
                       {"detail", JsonString(p.detail)},
                       {"atSeconds", JsonFixedOrNull(p.atSeconds, 6)},
                       {"atTimecode", JsonStringOrNull(p.atTimecode)}},
                      "    ");
}

// Has the same members as a problem from the analysis, so both kinds can share one array. An added
// problem names no channels, hence the empty list, and its kind is already text rather than an
// enumerator.
std::string AddedProblemJson(const ReportAdditions::Problem& p) {
    return JsonObject({{"kind", JsonString(p.kind)},
                       {"channels", "[]"},
                       {"detail", JsonString(p.detail)},
                       {"atSeconds", JsonFixedOrNull(p.atSeconds, 6)},
                       {"atTimecode", JsonStringOrNull(p.atTimecode)}},
                      "    ");
}

// The section itself may be absent, which gives null, and a section that is present may still lack
// timecodes, which are then null one by one.
std::string SectionJson(const std::optional<lineup::Section>& section) {
    if (!section) return "null";
    return JsonObject({{"startSample", std::to_string(section->startSample)},
                       {"endSample", std::to_string(section->endSample)},
                       {"startSeconds", FixedText(section->startSeconds, 6)},
                       {"endSeconds", FixedText(section->endSeconds, 6)},
                       {"startTimecode", JsonStringOrNull(section->startTimecode)},
                       {"endTimecode", JsonStringOrNull(section->endTimecode)}},
                      "  ");
}

// `number` is the group's number as shown, counted from one by the caller. It has to follow the
// group's place in the report, because the channels refer to it.
std::string GroupJson(const lineup::LineupGroup& g, std::size_t number) {
    return JsonObject({{"group", std::to_string(number)},
                       {"channels", Numbers(g.channels)},
                       {"sequence", JsonString(lineup::SequenceName(g.sequence))},
                       {"confidence", FixedText(g.confidence, 3)},
                       {"cycleSeconds", JsonFixedOrNull(g.cycleSeconds, 6)},
                       {"cycleStartSample", JsonWholeOrNull(g.cycleStartSample)},
                       {"section", SectionJson(g.section)}},
                      "    ");
}

// ---- Text

// "channels 2 to 7", "channels 0 and 1", "channel 3": a group's channels.
std::string ChannelsText(const std::vector<int>& channels) {
    // The numbers must be in ascending order without repeats, since only the ends and the count
    // are compared. 2 to 7 gives 7 - 2 + 1 = 6 for six channels, a run; 0, 2, 3 gives 4 for three
    // channels, not a run. The size test comes first, which keeps `front` and `back` off an empty
    // list and leaves a pair to be written with "and".
    const bool run = channels.size() > 2 &&
                     channels.back() - channels.front() + 1 == static_cast<int>(channels.size());
    if (run) {
        return "channels " + std::to_string(channels.front()) + " to " +
               std::to_string(channels.back());
    }
    std::string text = channels.size() == 1 ? "channel " : "channels ";
    for (std::size_t i = 0; i < channels.size(); ++i) {
        // "and" goes before the last number and a comma before the others after the first: 0, 2
        // and 3.
        if (i > 0) text += i + 1 == channels.size() ? " and " : ", ";
        text += std::to_string(channels[i]);
    }
    return text;
}

// Empty without groups, so the caller can append the result without a test and no heading is left
// standing alone.
std::string GroupsText(const std::vector<lineup::LineupGroup>& groups) {
    if (groups.empty()) return "";
    std::string text = "  line-ups side by side:\n";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const lineup::LineupGroup& group = groups[g];
        text += "    group " + std::to_string(g + 1) + ": " + ChannelsText(group.channels) + ", " +
                lineup::SequenceName(group.sequence) + ", confidence " +
                FixedText(group.confidence, 2);
        if (group.section) {
            text += ", line-up from " + FixedText(group.section->startSeconds, 3) + " s to " +
                    FixedText(group.section->endSeconds, 3) + " s";
        }
        text += "\n";
    }
    return text;
}

// Right-aligns numbers by padding on the left. Text that fills the width or exceeds it is kept
// whole, with no space added before it.
std::string Column(const std::string& text, std::size_t width) {
    std::string s = text;
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

// A dash keeps the column filled when there is no value, so that a missing measurement is not
// taken for zero.
std::string Optional(const std::optional<double>& value, int decimals) {
    return value ? FixedText(*value, decimals) : "-";
}

std::string OptionalSigned(const std::optional<double>& value, int decimals) {
    return value ? SignedFixedText(*value, decimals) : "-";
}

}  // namespace

std::string VerifyReportJson(const LineupReport& report, const std::string& file,
                             const std::vector<int>& streams, const ReportAdditions& more) {
    // Problems of the analysis come first and the added ones after them, in one array, each list
    // in its own order.
    std::vector<std::string> channels, problems;
    for (const ChannelReport& c : report.channels) channels.push_back(ChannelJson(c));
    for (const lineup::Problem& p : report.problems) problems.push_back(ProblemJson(p));
    for (const ReportAdditions::Problem& p : more.problems) problems.push_back(AddedProblemJson(p));
    std::vector<std::string> groups;
    for (std::size_t g = 0; g < report.groups.size(); ++g)
        groups.push_back(GroupJson(report.groups[g], g + 1));
    // Built as a list rather than in one expression because the member with the file name's bytes
    // is there only for some names, and has its place directly after `file`.
    JsonMembers members = {{"file", JsonString(file)}};
    // A name that is not UTF-8 is shown with replacement characters: its bytes, to find it by.
    if (ValidUtf8(file) != file) members.emplace_back("fileBytesHex", JsonString(Hex(file)));
    members.insert(members.end(), {{"streams", Numbers(streams)},
                                   {"sequence", JsonString(lineup::SequenceName(report.sequence))},
                                   {"confidence", FixedText(report.confidence, 3)},
                                   {"sampleRate", FixedText(report.sampleRate, 0)},
                                   {"channelCount", std::to_string(report.channelCount)},
                                   {"durationSeconds", FixedText(report.durationSeconds, 6)},
                                   {"cycleSeconds", JsonFixedOrNull(report.cycleSeconds, 6)},
                                   {"cycleStartSample", JsonWholeOrNull(report.cycleStartSample)},
                                   {"section", SectionJson(report.section)},
                                   {"groups", JsonArray(groups, "  ")},
                                   {"channels", JsonArray(channels, "  ")},
                                   {"loudnessLufs", JsonFixedOrNull(report.loudnessLufs, 2)},
                                   {"problems", JsonArray(problems, "  ")}});
    // The added members go in as they are, so their values must already be JSON text, with strings
    // quoted, and their names must differ from those above.
    members.insert(members.end(), more.jsonMembers.begin(), more.jsonMembers.end());
    members.emplace_back("verdict", JsonString(Verdict(report, more)));
    return JsonObject(members, "") + "\n";
}

std::string VerifyReportText(const LineupReport& report, const std::string& file,
                             const std::vector<int>& streams, const ReportAdditions& more) {
    // The file name goes through `TerminalText` before it is printed, as it comes from outside the
    // program.
    std::string text = TerminalText(file) + ": " + lineup::SequenceName(report.sequence) +
                       ", confidence " + FixedText(report.confidence, 2) + "\n";
    text += "  " + FixedText(report.sampleRate, 0) + " Hz, " + std::to_string(report.channelCount) +
            (report.channelCount == 1 ? " channel, " : " channels, ") +
            FixedText(report.durationSeconds, 3) + " s";
    if (report.loudnessLufs) text += ", " + FixedText(*report.loudnessLufs, 1) + " LUFS";
    text += "\n";
    // With no stream numbers the line is left out. One stream gives "audio stream 1 of the file",
    // two give "audio streams 1, 2 of the file, side by side".
    if (!streams.empty()) {
        text += streams.size() > 1 ? "  audio streams" : "  audio stream";
        for (std::size_t i = 0; i < streams.size(); ++i)
            text.append(i ? ", " : " ").append(std::to_string(streams[i]));
        text += streams.size() > 1 ? " of the file, side by side\n" : " of the file\n";
    }
    if (report.section) {
        const lineup::Section& s = *report.section;
        text += "  line-up from " + FixedText(s.startSeconds, 3) + " s to " +
                FixedText(s.endSeconds, 3) + " s (samples " + std::to_string(s.startSample) +
                " to " + std::to_string(s.endSample) + ")";
        // Timecodes are printed as a range, so both ends are needed; with one missing, the seconds
        // and samples stand alone.
        if (s.startTimecode && s.endTimecode)
            text += ", " + *s.startTimecode + " to " + *s.endTimecode;
        text += "\n";
    } else {
        text += "  no line-up section\n";
    }
    // Either value is enough for the line. A known length without a start means that no whole
    // cycle was found, and the text says so; a start without a length prints just the sample.
    if (report.cycleSeconds || report.cycleStartSample) {
        text += "  cycle";
        if (report.cycleSeconds)
            text.append(" ").append(FixedText(*report.cycleSeconds, 4)).append(" s");
        if (report.cycleStartSample) {
            text += ", the first whole one from sample " + std::to_string(*report.cycleStartSample);
        } else {
            text += ", none whole in the file";
        }
        text += "\n";
    }
    text += GroupsText(report.groups);
    // Decides both the heading and the cells of the group column, so that the two cannot get out
    // of step.
    const bool grouped = !report.groups.empty();
    text +=
        "\n  ch  expected  carries  polarity   level dBFS  error dB  frequency Hz  delay  phase";
    text += grouped ? "  group\n" : "\n";
    for (const ChannelReport& c : report.channels) {
        std::string line = Column(std::to_string(c.index), 4) + "  ";
        // Left-aligns, for words, where `Column` right-aligns, for numbers. It also keeps at least
        // one space after the text: 8 characters in a width of 10 get two spaces, 12 characters
        // get one and shift the rest of the row. The widths used below match the heading above, so
        // a change to one needs a change to the other.
        auto cell = [&](const std::string& s, std::size_t width) {
            line += s;
            line.append(s.size() < width ? width - s.size() : 1, ' ');
        };
        cell(c.expected.empty() ? "-" : c.expected, 10);
        cell(c.carries.value_or("-"), 9);
        cell(c.polarity ? lineup::PolarityName(*c.polarity) : "-", 9);
        line += Column(Optional(c.levelDbfs, 2), 12);
        line += Column(OptionalSigned(c.levelErrorDb, 2), 10);
        line += Column(Optional(c.frequencyHz, 2), 14);
        line += Column(Optional(c.delaySamples, 1), 7);
        line += Column(Optional(c.phaseDegrees, 1), 7);
        // Adds one to the stored group, as in the JSON, so the number is the one in the list of
        // groups above the table.
        if (grouped) line += Column(c.group ? std::to_string(*c.group + 1) : "-", 7);
        text += line + "\n";
    }
    if (!report.problems.empty() || !more.problems.empty()) {
        text += "\n  problems:\n";
        // One layout for both lists of problems. `kind` is taken by value because it is padded in
        // place, to 11 characters or one more than its length: 5 becomes 11, 14 becomes 15.
        const auto line = [&](std::string kind, const std::string& detail,
                              const std::optional<std::string>& atTimecode) {
            kind.resize(std::max<std::size_t>(kind.size() + 1, 11), ' ');
            text += "    " + kind + detail;
            if (atTimecode) text.append(" (").append(*atTimecode).append(")");
            text += "\n";
        };
        for (const lineup::Problem& p : report.problems)
            line(lineup::ProblemKindName(p.kind), p.detail, p.atTimecode);
        for (const ReportAdditions::Problem& p : more.problems)
            line(p.kind, p.detail, p.atTimecode);
    }
    // Inserted unchanged, so the added text has to bring its own indents and end its last line
    // itself.
    text += more.text;
    text += "\n  verdict: " + Verdict(report, more) + "\n";
    return text;
}

}  // namespace barsandtone::app
