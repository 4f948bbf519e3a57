/*
 * Turns a finished picture check into report text in two forms: JSON values for the stream,
 * timecode, sections and sync, and an indented plain-text block for reading. Nothing is measured
 * here; the functions take the check by const reference, keep no state between calls and can run
 * in any order. Optional results decide the shape of the output: the JSON keeps a member and gives
 * it null, while the text prints a dash, a short phrase or leaves the part out. Small helpers in
 * the unnamed namespace format code triples, faults and notes so that the public functions stay
 * mostly lists of members.
 */
#include "App/VerifyPictureReport.h"

#include "App/JsonText.h"
#include "App/ValidUtf8.h"
#include "Base/NumberText.h"

namespace barsandtone::app {
namespace {

using lineup::Codes;

// Gives the three codes on one line with one decimal, or null for the whole triple, so a patch
// without a measurement still has its member.
std::string CodesJson(const std::optional<Codes>& codes) {
    if (!codes) return "null";
    return JsonObjectLine({{"y", FixedText(codes->y, 1)},
                           {"cb", FixedText(codes->cb, 1)},
                           {"cr", FixedText(codes->cr, 1)}});
}

// `indent` is that of the line the array belongs to; the items sit two spaces deeper. An array
// given "    " therefore has its objects at six spaces. No faults gives an empty array, not null.
std::string FaultsJson(const std::vector<verify::Fault>& faults, const std::string& indent) {
    std::vector<std::string> items;
    for (const verify::Fault& f : faults) {
        items.push_back(JsonObject({{"kind", JsonString(f.kind)},
                                    {"detail", JsonString(f.detail)},
                                    {"value", JsonFixedOrNull(f.value, 2)}},
                                   indent + "  "));
    }
    return JsonArray(items, indent);
}

std::string NotesJson(const std::vector<std::string>& notes, const std::string& indent) {
    std::vector<std::string> items;
    for (const std::string& n : notes) items.push_back(JsonString(n));
    return JsonArray(items, indent);
}

// A whole rate prints without decimals, 25/1 as "25". Otherwise the numerator is made a double
// before the division, since dividing the integers would cut 30000/1001 to 29 rather than give
// 29.970.
std::string Rate(const media::VideoStreamInfo& s) {
    if (s.rateDenominator == 1) return std::to_string(s.rateNumerator);
    return FixedText(static_cast<double>(s.rateNumerator) / s.rateDenominator, 3);
}

// Right-aligns by padding on the left: "12.3" in width 7 gets three spaces before it. Text as wide
// as the cell or wider is returned whole, so a long number pushes the row out rather than losing
// digits.
std::string Cell(const std::string& text, std::size_t width) {
    std::string s = text;
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

// Always fills three cells of seven, 21 characters for values that fit, so a row with missing
// codes keeps its later columns in place. `sign` is for the error columns, where the direction of
// a difference matters.
std::string CodesText(const std::optional<Codes>& codes, bool sign) {
    if (!codes) return Cell("-", 7) + Cell("-", 7) + Cell("-", 7);
    const auto one = [&](double v) {
        const std::string t = FixedText(v, 1);
        // The test is on the rounded text, not on the value: an error of 0.04 becomes "0.0" and is
        // shown without a sign, while 0.06 becomes "0.1" and gets one.
        return Cell(sign && t != "0.0" ? SignedFixedText(v, 1) : t, 7);
    };
    return one(codes->y) + one(codes->cb) + one(codes->cr);
}

// "  scan: interlaced, top field first; pixels 1:1, display 16:9".
std::string ScanText(const verify::ScanReport& scan) {
    // The field order is added when known. The two aspects are printed as a pair, so if either is
    // missing the line says that the pixel aspect is not given.
    std::string text = "  scan: " + scan.scan;
    if (scan.firstField) text += ", " + *scan.firstField + " field first";
    if (scan.sampleAspect && scan.displayAspect) {
        text += "; pixels " + *scan.sampleAspect + ", display " + *scan.displayAspect;
    } else {
        text += "; pixel aspect not given";
    }
    return text + "\n";
}

}  // namespace

// Returns the bare object, without a member name before it. The fixed indents here assume that it
// is placed one level down in the top object.
std::string PictureVideoJson(const verify::PictureCheck& check) {
    const media::VideoStreamInfo& s = check.stream;
    // Null when no bars were found. The members below that come from the bars test this pointer
    // and become null, while `patches` stays an empty array. It points into `check`, so it is
    // valid for the length of this call.
    const lineup::BarsReport* bars = check.bars ? &*check.bars : nullptr;
    std::vector<std::string> patches;
    if (bars) {
        for (const lineup::PatchResult& p : bars->patches) {
            patches.push_back(JsonObject({{"name", JsonString(p.name)},
                                          {"expected", CodesJson(p.expected)},
                                          {"measured", CodesJson(p.measured)},
                                          {"error", CodesJson(p.error)}},
                                         "      "));
        }
    }
    // Copied because the notes on the bars are appended to the picture's own; `check` itself is
    // left unchanged. The timecode's notes are not merged here but go with the timecode object.
    std::vector<std::string> notes = check.notes;
    if (bars) notes.insert(notes.end(), bars->notes.begin(), bars->notes.end());
    // The frame rate is written as an exact fraction in a string, such as "30000/1001", so a
    // program reading it loses nothing to rounding. `pattern` is dereferenced whenever there are
    // bars, so a bars report must carry one.
    return JsonObject({{"codec", JsonString(s.codec)},
                       {"pixelFormat", JsonString(s.pixelFormat)},
                       {"width", std::to_string(s.width)},
                       {"height", std::to_string(s.height)},
                       {"frameRate", JsonString(std::to_string(s.rateNumerator) + "/" +
                                                std::to_string(s.rateDenominator))},
                       {"frameCount", std::to_string(s.frameCount)},
                       {"matrixTag", JsonString(s.matrixTag)},
                       {"rangeTag", JsonString(s.rangeTag)},
                       {"scan", JsonString(check.scan.scan)},
                       {"fieldOrder", JsonString(check.scan.fieldOrder)},
                       {"firstField", JsonStringOrNull(check.scan.firstField)},
                       {"sampleAspect", JsonStringOrNull(check.scan.sampleAspect)},
                       {"displayAspect", JsonStringOrNull(check.scan.displayAspect)},
                       {"pattern", bars ? JsonString(std::string(bars->pattern->name)) : "null"},
                       {"barsFrame", JsonWholeOrNull(check.barsFrame)},
                       {"matrix", bars ? JsonString(YCbCrMatrixName(bars->matrix)) : "null"},
                       {"range", bars ? JsonString(ColourRangeName(bars->range)) : "null"},
                       {"bitDepth", bars ? std::to_string(bars->bits) : "null"},
                       {"toleranceCodes", bars ? FixedText(bars->toleranceCodes, 2) : "null"},
                       {"patches", JsonArray(patches, "    ")},
                       {"faults", FaultsJson(check.VideoFaults(), "    ")},
                       {"notes", NotesJson(notes, "    ")},
                       {"decodedFrames", std::to_string(check.decodedFrames)}},
                      "  ");
}

std::string PictureTimecodeJson(const verify::PictureCheck& check) {
    const lineup::TimecodeReport& t = check.timecode;
    return JsonObject(
        {{"start", t.start ? JsonString(*t.start) : "null"},
         {"dropFrame", t.dropFrame ? (*t.dropFrame ? "true" : "false") : "null"},
         {"programmeStartFrame", JsonWholeOrNull(check.programmeStartFrame)},
         {"programmeStartTimecode", JsonStringOrNull(check.programmeStartTimecode)},
         {"expectedProgrammeStart", JsonStringOrNull(check.expectedProgrammeStart)},
         {"programmeStartErrorFrames", JsonWholeOrNull(check.programmeStartErrorFrames)},
         {"popToProgrammeFrames", JsonWholeOrNull(check.popToProgrammeFrames)},
         {"popToProgrammeExpectedFrames", JsonWholeOrNull(check.popToProgrammeExpectedFrames)},
         {"faults", FaultsJson(check.TimecodeFaults(), "    ")},
         {"notes", NotesJson(t.notes, "    ")}},
        "  ");
}

// Sections keep the order they have in the check. The two timecodes are tested separately, so one
// may be null while the other is given; the text report prints them only as a pair.
std::string PictureSectionsJson(const verify::PictureCheck& check) {
    std::vector<std::string> items;
    for (const verify::PictureCheck::Section& s : check.sections) {
        items.push_back(JsonObject({{"kind", JsonString(lineup::SectionKindName(s.found.kind))},
                                    {"firstFrame", std::to_string(s.found.firstFrame)},
                                    {"lastFrame", std::to_string(s.found.lastFrame)},
                                    {"firstTimecode", JsonStringOrNull(s.firstTimecode)},
                                    {"lastTimecode", JsonStringOrNull(s.lastTimecode)}},
                                   "    "));
    }
    return JsonArray(items, "  ");
}

std::string PictureSyncJson(const verify::PictureCheck& check) {
    if (!check.sync) return "null";
    const verify::SyncReport& s = *check.sync;
    // The offset in samples is worked out here as burst minus flash, so a late burst is positive:
    // a flash at 48000 and a burst at 48240 give 240. The offsets in milliseconds and frames are
    // taken from the sync report as they stand and must follow the same sign.
    return JsonObject({{"flashFrame", std::to_string(s.flashFrame)},
                       {"flashSample", std::to_string(s.flashSample)},
                       {"burstSample", std::to_string(s.burstSample)},
                       {"avOffsetSamples", std::to_string(s.burstSample - s.flashSample)},
                       {"avOffsetMs", FixedText(s.offsetMs, 3)},
                       {"avOffsetFrames", FixedText(s.offsetFrames, 3)},
                       {"toleranceMs", FixedText(s.toleranceMs, 3)},
                       {"faults", FaultsJson(s.faults, "    ")}},
                      "  ");
}

std::string PictureReportText(const verify::PictureCheck& check) {
    const media::VideoStreamInfo& s = check.stream;
    // An empty codec name stands for a picture that was not read. The stream's size and rate would
    // mean nothing then, so the text ends early with the notes and the timecode faults.
    if (s.codec.empty()) {
        std::string text = "\n  picture: not read\n";
        for (const std::string& n : check.notes) text += "  note: " + n + "\n";
        for (const verify::Fault& f : check.TimecodeFaults()) {
            text += "  " + f.kind + ": " + f.detail + "\n";
        }
        return text;
    }
    std::string text = "\n  picture: " + s.codec + ", " + std::to_string(s.width) + "x" +
                       std::to_string(s.height) + " " + s.pixelFormat + ", " + Rate(s) +
                       " fps, tagged " + s.matrixTag + " " + s.rangeTag + "\n";
    text += ScanText(check.scan);
    text += "  timecode: " + TerminalText(check.timecode.start.value_or("none"));
    if (check.timecode.dropFrame)
        text += *check.timecode.dropFrame ? " (drop-frame)" : " (non-drop)";
    text += "\n";
    // Notes and faults are gathered along the way and printed later, to keep them out of the
    // tables. Notes come out in the order picture, timecode, bars; timecode faults come before
    // video faults.
    std::vector<std::string> notes = check.notes;
    notes.insert(notes.end(), check.timecode.notes.begin(), check.timecode.notes.end());
    std::vector<verify::Fault> faults = check.TimecodeFaults();
    if (check.bars) {
        const lineup::BarsReport& b = *check.bars;
        // The matrix is a two-way choice: a value other than `kBt601` prints as BT.709. A new
        // matrix would need its own case here. "(untagged)" marks a matrix or range that was
        // assumed rather than read from the stream's tags.
        text += "  bars: " + std::string(b.pattern->title) + " (" + std::string(b.pattern->name) +
                ") in frame " + std::to_string(check.barsFrame.value_or(0)) + ", read as " +
                (b.matrix == YCbCrMatrix::kBt601 ? "BT.601" : "BT.709") +
                (b.matrixAssumed ? " (untagged)" : "") + ", " + ColourRangeName(b.range) +
                " range" + (b.rangeAssumed ? " (untagged)" : "") + ", " + std::to_string(b.bits) +
                "-bit codes, tolerance " + FixedText(b.toleranceCodes, 1) + "\n\n";
        text +=
            "  patch                  expected Y     Cb     Cr   measured Y     Cb     Cr"
            "      error Y     Cb     Cr\n";
        for (const lineup::PatchResult& p : b.patches) {
            std::string name = "  " + p.name;
            // Pads to 24 characters, or one more than the name when that is longer, so at least
            // one space follows it. With its two leading spaces, a name of 10 is padded to 24 and
            // a name of 30 to 33.
            name.resize(std::max<std::size_t>(name.size() + 1, 24), ' ');
            text += name + CodesText(p.expected, false) + "   " + CodesText(p.measured, false) +
                    "   " + CodesText(p.error, true) + "\n";
        }
        notes.insert(notes.end(), b.notes.begin(), b.notes.end());
    }
    const std::vector<verify::Fault> videoFaults = check.VideoFaults();
    faults.insert(faults.end(), videoFaults.begin(), videoFaults.end());
    if (check.sync) {
        const verify::SyncReport& y = *check.sync;
        text += "\n  sync: the flash in frame " + std::to_string(y.flashFrame) + ", its burst " +
                std::to_string(y.burstSample - y.flashSample) + " samples (" +
                FixedText(y.offsetMs, 2) + " ms, " + FixedText(y.offsetFrames, 2) +
                " frames) from it\n";
    } else {
        text += "\n  sync: no sync frame\n";
    }
    for (const std::string& n : notes) text += "  note: " + n + "\n";
    if (!check.sections.empty()) {
        text += "\n  timeline:\n";
        for (const verify::PictureCheck::Section& s : check.sections) {
            std::string kind = lineup::SectionKindName(s.found.kind);
            // Exactly 12 characters here: a longer name would be cut. A section name has to stay
            // below 12 to leave a space before "frames".
            kind.resize(12, ' ');
            text += "    " + kind + "frames " + std::to_string(s.found.firstFrame) + " to " +
                    std::to_string(s.found.lastFrame);
            if (s.firstTimecode && s.lastTimecode) {
                text += ", " + *s.firstTimecode + " to " + *s.lastTimecode;
            }
            text += "\n";
        }
    }
    // The expected start and the distance from the sync frame are both told relative to the
    // programme start, so without that frame neither is printed.
    if (check.programmeStartFrame) {
        text += "  programme start: frame " + std::to_string(*check.programmeStartFrame);
        if (check.programmeStartTimecode) text += ", " + *check.programmeStartTimecode;
        if (check.expectedProgrammeStart) {
            text += " (--programme-start " + *check.expectedProgrammeStart + ")";
        }
        if (check.popToProgrammeFrames) {
            text += "; the sync frame " + std::to_string(*check.popToProgrammeFrames) +
                    " frames before it";
        }
        text += "\n";
    }
    if (!faults.empty()) {
        text += "\n  picture faults:\n";
        for (const verify::Fault& f : faults) {
            std::string kind = f.kind;
            // At least 20 wide and at least one space after the kind: a kind of 12 characters is
            // padded to 20, one of 25 to 26.
            kind.resize(std::max<std::size_t>(kind.size() + 1, 20), ' ');
            text += "    " + kind + f.detail + "\n";
        }
    }
    return text;
}

}  // namespace barsandtone::app
