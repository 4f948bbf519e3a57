/*
 * Turns a finished line-up analysis into output, either one JSON object or a text summary with a
 * channel table. Both entry points only read the report they are given and share the same number
 * formatting, UTF-8 repair and verdict rule, so the two outputs agree on pass or fail. The JSON is
 * built from the inside out: small helpers return complete JSON values as strings, and the object
 * and list builders join them without escaping them again. Absent measurements become null in
 * JSON; in the text they become a dash in the table, or their phrase is left out or reworded.
 */
#include "App/VerifyReport.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace barsandtone::app {
namespace {

using lineup::ChannelReport;
using lineup::LineupReport;

// The zero limit scales with the decimals: -0.004 at two decimals gives 0.4, below 0.5, and is set
// to 0.0, while -0.006 gives 0.6 and prints as -0.01. With `sign` set, positive values get a plus
// and a zero prints as +0.00.
std::string Fixed(double value, int decimals, bool sign = false) {
    // No "-0.00": what rounds to zero is zero.
    if (std::fabs(value) * std::pow(10.0, decimals) < 0.5) value = 0.0;
    char text[64];
    std::snprintf(text, sizeof text, sign ? "%+.*f" : "%.*f", decimals, value);
    return text;
}

// VerifyReportJson and VerifyReportText both take the word from here, so a failed addition turns
// either verdict to fail even when the line-up itself passes.
std::string Verdict(const LineupReport& report, const ReportAdditions& more) {
    return report.Passed() && more.passed ? "pass" : "fail";
}

// The length of the well-formed UTF-8 sequence at text[at], or 0.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // `at` must lie inside the text, as this byte is read before any length check.
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // C0 and C1 are left out because they could only start overlong two-byte forms. 80 to BF are
    // continuation bytes and F5 upwards would pass U+10FFFF, so as leads they end at 0 too.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // This has to come before the reads below, which would otherwise run past the end. A text
    // ending in E2 82 asks for three bytes and has two, so the result is 0.
    if (at + length > text.size()) return 0;
    // Only the second byte can have a narrowed range: E0 80 80 fails here because 80 is below A0,
    // while later bytes need only be 80 to BF.
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

// The text with each byte that is no part of well-formed UTF-8 replaced by
// U+FFFD, as a terminal or a JSON reader may show it.
std::string ValidUtf8(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8Length(text, at);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Moves on by a single byte, so a good character right after a bad byte is kept. The
            // bytes 41 E2 82 42 become A, two replacement characters and B.
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        // Where char is signed, a byte such as E9 would be negative and index outside kDigits; as
        // unsigned it splits into 14 and 9 and gives "e9".
        const auto u = static_cast<unsigned char>(c);
        out += kDigits[u >> 4];
        out += kDigits[u & 15];
    }
    return out;
}

// ---- JSON

std::string JsonString(const std::string& raw) {
    // Repairing first lets the loop below copy bytes from 0x80 up as they are.
    const std::string text = ValidUtf8(raw);
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonNumber(const std::optional<double>& value, int decimals) {
    return value ? Fixed(*value, decimals) : "null";
}

std::string JsonText(const std::optional<std::string>& value) {
    return value ? JsonString(*value) : "null";
}

// Collects members in call order, one per line. Values go in as given, so each must already be
// valid JSON, while names are quoted here. The indent is that of the closing brace, with members
// two spaces deeper; the opening brace gets none, since it follows a member name or an indent the
// caller has written.
class JsonObject {
  public:
    explicit JsonObject(std::string indent) : mIndent(std::move(indent)) {}
    JsonObject& Member(const char* name, const std::string& value) {
        // The separator goes before each member but the first, so conditional members can be added
        // at any point without leaving a stray comma.
        mText += (mText.empty() ? "" : ",\n") + mIndent + "  " + JsonString(name) + ": " + value;
        return *this;
    }
    JsonObject& Members(const std::vector<std::pair<std::string, std::string>>& members) {
        for (const auto& [name, value] : members) Member(name.c_str(), value);
        return *this;
    }
    std::string Text() const { return "{\n" + mText + "\n" + mIndent + "}"; }

  private:
    std::string mIndent;
    std::string mText;
};

// `indent` is that of the line holding the list. Called with two spaces, it puts items at four,
// the indent that ChannelJson and ProblemJson give their objects; these must change together.
std::string JsonList(const std::vector<std::string>& items, const std::string& indent) {
    if (items.empty()) return "[]";
    std::string text = "[\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += indent + "  " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
    }
    return text + indent + "]";
}

// Values that could not be measured stay in the object as null, so the set of members is the same
// for each channel.
std::string ChannelJson(const ChannelReport& c) {
    return JsonObject("    ")
        .Member("index", std::to_string(c.index))
        .Member("expected", c.expected.empty() ? "null" : JsonString(c.expected))
        .Member("carries", JsonText(c.carries))
        .Member("polarity", c.polarity ? JsonString(lineup::PolarityName(*c.polarity)) : "null")
        .Member("levelDbfs", JsonNumber(c.levelDbfs, 2))
        .Member("levelErrorDb", JsonNumber(c.levelErrorDb, 2))
        .Member("frequencyHz", JsonNumber(c.frequencyHz, 2))
        .Member("nominalHz", JsonNumber(c.nominalHz, 2))
        .Member("delaySamples", JsonNumber(c.delaySamples, 1))
        .Member("clippedSamples", std::to_string(c.clippedSamples))
        .Member("phaseDegrees", JsonNumber(c.phaseDegrees, 1))
        .Member("dcOffset", JsonNumber(c.dcOffset, 6))
        .Member("thdPlusNoiseDb", JsonNumber(c.thdPlusNoiseDb, 1))
        .Text();
}

std::string ProblemJson(const lineup::Problem& p) {
    // Joined here to stay on one line, as in [1, 2], where JsonList would give each number its own
    // line. No channels gives [].
    std::string channels = "[";
    for (std::size_t i = 0; i < p.channels.size(); ++i) {
        channels += (i ? ", " : "") + std::to_string(p.channels[i]);
    }
    return JsonObject("    ")
        .Member("kind", JsonString(lineup::ProblemKindName(p.kind)))
        .Member("channels", channels + "]")
        .Member("detail", JsonString(p.detail))
        .Member("atSeconds", JsonNumber(p.atSeconds, 6))
        .Member("atTimecode", JsonText(p.atTimecode))
        .Text();
}

std::string SectionJson(const std::optional<lineup::Section>& section) {
    if (!section) return "null";
    // Six decimals keep neighbouring samples apart: at 48 kHz one lasts about 0.000021 s.
    return JsonObject("  ")
        .Member("startSample", std::to_string(section->startSample))
        .Member("endSample", std::to_string(section->endSample))
        .Member("startSeconds", Fixed(section->startSeconds, 6))
        .Member("endSeconds", Fixed(section->endSeconds, 6))
        .Member("startTimecode", JsonText(section->startTimecode))
        .Member("endTimecode", JsonText(section->endTimecode))
        .Text();
}

// ---- Text

std::string Column(const std::string& text, std::size_t width) {
    std::string s = text;
    // Padding on the left lines numbers up by their last digit. Text that is already wide enough
    // is kept whole, so a long value shifts the rest of its row instead of losing digits.
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

std::string Optional(const std::optional<double>& value, int decimals, bool sign = false) {
    return value ? Fixed(*value, decimals, sign) : "-";
}

}  // namespace

std::string VerifyReportJson(const LineupReport& report, const std::string& file,
                             const std::vector<int>& streams, const ReportAdditions& more) {
    std::vector<std::string> channels, problems;
    for (const ChannelReport& c : report.channels) channels.push_back(ChannelJson(c));
    for (const lineup::Problem& p : report.problems) problems.push_back(ProblemJson(p));
    std::optional<double> cycleStart;
    // JsonNumber takes doubles; with zero decimals the sample number still prints as a whole
    // number, exact up to 2^53.
    if (report.cycleStartSample) cycleStart = static_cast<double>(*report.cycleStartSample);
    JsonObject object("");
    object.Member("file", JsonString(file));
    // A name that is not UTF-8 is shown with replacement characters: its bytes, to find it by.
    if (ValidUtf8(file) != file) object.Member("fileBytesHex", JsonString(Hex(file)));
    std::string numbers = "[";
    for (std::size_t i = 0; i < streams.size(); ++i)
        numbers += (i ? ", " : "") + std::to_string(streams[i]);
    object.Member("streams", numbers + "]");
    return object.Member("sequence", JsonString(lineup::SequenceName(report.sequence)))
               .Member("confidence", Fixed(report.confidence, 3))
               .Member("sampleRate", Fixed(report.sampleRate, 0))
               .Member("channelCount", std::to_string(report.channelCount))
               .Member("durationSeconds", Fixed(report.durationSeconds, 6))
               .Member("cycleSeconds", JsonNumber(report.cycleSeconds, 6))
               .Member("cycleStartSample", JsonNumber(cycleStart, 0))
               .Member("section", SectionJson(report.section))
               .Member("channels", JsonList(channels, "  "))
               .Member("loudnessLufs", JsonNumber(report.loudnessLufs, 2))
               .Member("problems", JsonList(problems, "  "))
               .Members(more.jsonMembers)
               .Member("verdict", JsonString(Verdict(report, more)))
               .Text() +
           "\n";
}

std::string VerifyReportText(const LineupReport& report, const std::string& file,
                             const std::vector<int>& streams, const ReportAdditions& more) {
    std::string text = ValidUtf8(file) + ": " + lineup::SequenceName(report.sequence) +
                       ", confidence " + Fixed(report.confidence, 2) + "\n";
    text += "  " + Fixed(report.sampleRate, 0) + " Hz, " + std::to_string(report.channelCount) +
            (report.channelCount == 1 ? " channel, " : " channels, ") +
            Fixed(report.durationSeconds, 3) + " s";
    if (report.loudnessLufs) text += ", " + Fixed(*report.loudnessLufs, 1) + " LUFS";
    text += "\n";
    // An empty list, the default, leaves the line out. {1, 2} gives "audio streams 1, 2 of the
    // file, side by side".
    if (!streams.empty()) {
        text += streams.size() > 1 ? "  audio streams" : "  audio stream";
        for (std::size_t i = 0; i < streams.size(); ++i)
            text.append(i ? ", " : " ").append(std::to_string(streams[i]));
        text += streams.size() > 1 ? " of the file, side by side\n" : " of the file\n";
    }
    if (report.section) {
        const lineup::Section& s = *report.section;
        text += "  line-up from " + Fixed(s.startSeconds, 3) + " s to " + Fixed(s.endSeconds, 3) +
                " s (samples " + std::to_string(s.startSample) + " to " +
                std::to_string(s.endSample) + ")";
        // The text shows a range only when both ends have a timecode; SectionJson gives each end
        // on its own.
        if (s.startTimecode && s.endTimecode)
            text += ", " + *s.startTimecode + " to " + *s.endTimecode;
        text += "\n";
    } else {
        text += "  no line-up section\n";
    }
    // Either value alone is enough for the line. A known length without a start sample reads as a
    // cycle with none whole in the file.
    if (report.cycleSeconds || report.cycleStartSample) {
        text += "  cycle";
        if (report.cycleSeconds)
            text.append(" ").append(Fixed(*report.cycleSeconds, 4)).append(" s");
        if (report.cycleStartSample) {
            text += ", the first whole one from sample " + std::to_string(*report.cycleStartSample);
        } else {
            text += ", none whole in the file";
        }
        text += "\n";
    }
    text +=
        "\n  ch  expected  carries  polarity   level dBFS  error dB  frequency Hz  delay  phase\n";
    for (const ChannelReport& c : report.channels) {
        std::string line = Column(std::to_string(c.index), 4) + "  ";
        // The left-aligned counterpart of Column, appending straight to `line`. Text that fills
        // its width still gets one space, so it cannot run into the next cell.
        auto cell = [&](const std::string& s, std::size_t width) {
            line += s;
            line.append(s.size() < width ? width - s.size() : 1, ' ');
        };
        cell(c.expected.empty() ? "-" : c.expected, 10);
        cell(c.carries.value_or("-"), 9);
        cell(c.polarity ? lineup::PolarityName(*c.polarity) : "-", 9);
        // These widths include the gap before each heading: two spaces and "level dBFS" make 12,
        // so numbers end under the last letter of their heading. A heading and its width must
        // change together.
        line += Column(Optional(c.levelDbfs, 2), 12);
        line += Column(Optional(c.levelErrorDb, 2, true), 10);
        line += Column(Optional(c.frequencyHz, 2), 14);
        line += Column(Optional(c.delaySamples, 1), 7);
        line += Column(Optional(c.phaseDegrees, 1), 7);
        text += line + "\n";
    }
    if (!report.problems.empty()) {
        text += "\n  problems:\n";
        for (const lineup::Problem& p : report.problems) {
            std::string kind = lineup::ProblemKindName(p.kind);
            // Details start after eleven characters. A longer kind gets one space instead, so one
            // of 12 letters is resized to 13 and never cut.
            kind.resize(std::max<std::size_t>(kind.size() + 1, 11), ' ');
            text += "    " + kind + p.detail;
            if (p.atTimecode) text.append(" (").append(*p.atTimecode).append(")");
            text += "\n";
        }
    }
    // Goes in unchanged, so it must bring its own indentation and line ends.
    text += more.text;
    text += "\n  verdict: " + Verdict(report, more) + "\n";
    return text;
}

}  // namespace barsandtone::app
