/*
 * Measures the patches of a colour-bar picture, picks the known pattern they fit and says which
 * single fault explains the codes that are off; a separate check judges a start timecode against
 * its frame rate. RecognisePattern compares luma shapes only, so that a faulty picture can still
 * be matched; CheckBars then takes the chosen pattern and holds luma and chroma against exact
 * expected codes. Both measure through MeasurePatch and compute through ExpectedCodes. CheckBars
 * hands its checked patches to FaultNamer, which tries one explanation after another and depends
 * on their order. Nothing is kept between calls.
 */
#include "Lineup/Picture/PictureAnalysis.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Base/NumberText.h"
#include "Base/RasterDefinition.h"

namespace barsandtone::lineup {
namespace {

// The red and blue shares of luma; green is whatever is left to make 1.
struct LumaWeights {
    double kr, kb;
};

LumaWeights WeightsOf(YCbCrMatrix matrix) {
    return matrix == YCbCrMatrix::kBt601 ? LumaWeights{0.299, 0.114} : LumaWeights{0.2126, 0.0722};
}

YCbCrMatrix Other(YCbCrMatrix matrix) {
    return matrix == YCbCrMatrix::kBt601 ? YCbCrMatrix::kBt709 : YCbCrMatrix::kBt601;
}

ColourRange Other(ColourRange range) {
    return range == ColourRange::kVideo ? ColourRange::kFull : ColourRange::kVideo;
}

// Codes at `bits` per code of an 8-bit code: 1 at 8 bits, 4 at 10 bits, so that video black 16
// becomes 64 and white 235 becomes 940.
double Scale(int bits) {
    return std::ldexp(1.0, bits - 8);
}

double MaxCode(int bits) {
    return std::ldexp(1.0, bits) - 1.0;
}

// The codes of black and white luma, and of zero chroma.
double BlackCode(ColourRange range, int bits) {
    return range == ColourRange::kVideo ? 16.0 * Scale(bits) : 0.0;
}
double WhiteCode(ColourRange range, int bits) {
    return range == ColourRange::kVideo ? 235.0 * Scale(bits) : MaxCode(bits);
}
// Zero chroma is half the code range in either range: 128 at 8 bits, 512 at 10.
double MidCode(int bits) {
    return std::ldexp(1.0, bits - 1);
}

// Each component is held to the tolerance by itself, and an error equal to it still passes.
bool Within(const Codes& error, double tolerance) {
    return std::fabs(error.y) <= tolerance && std::fabs(error.cb) <= tolerance &&
           std::fabs(error.cr) <= tolerance;
}

Codes Minus(const Codes& a, const Codes& b) {
    return {a.y - b.y, a.cb - b.cb, a.cr - b.cr};
}

// A pixel span [first, last) of a fraction span of `size`, at least one pixel.
std::pair<int, int> PixelSpan(double from, double to, int size) {
    int first = static_cast<int>(std::lround(from * size));
    int last = static_cast<int>(std::lround(to * size));
    // `size` must be at least 1. Holding `first` to size - 1 leaves room for one pixel, so the
    // bounds of the next clamp stay in order. A span from 0.25 to 0.2501 of 720 rounds to 180 and
    // 180 and becomes [180, 181).
    first = std::clamp(first, 0, size - 1);
    last = std::clamp(last, first + 1, size);
    return {first, last};
}

// `stride` counts samples, not bytes. Both spans must hold at least one sample, which PixelSpan
// and the chroma rounding in MeasurePatch see to; an empty one would divide by zero.
double Mean(const std::vector<uint16_t>& plane, int stride, std::pair<int, int> xs,
            std::pair<int, int> ys) {
    double sum = 0.0;
    for (int y = ys.first; y < ys.second; ++y) {
        const uint16_t* row = plane.data() + static_cast<std::size_t>(y) * stride;
        for (int x = xs.first; x < xs.second; ++x) sum += row[x];
    }
    return sum / (static_cast<double>(xs.second - xs.first) * (ys.second - ys.first));
}

// Least squares of measured = a × expected + b.
struct Line {
    // The defaults are the line that changes nothing, which FitLine returns when it can fit none.
    double a = 1.0, b = 0.0;
};
Line FitLine(const std::vector<double>& expected, const std::vector<double>& measured) {
    const auto n = static_cast<double>(expected.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        sx += expected[i];
        sy += measured[i];
        sxx += expected[i] * expected[i];
        sxy += expected[i] * measured[i];
    }
    // The determinant is zero when the expected values are all the same, and then no slope can be
    // told. The identity line comes back instead of a division by almost nothing, and the caller's
    // own comparison decides whether it fits.
    const double d = n * sxx - sx * sx;
    if (n < 2 || std::fabs(d) < 1e-12) return {};
    const double a = (n * sxy - sx * sy) / d;
    return {a, (sy - a * sx) / n};
}

// Probes count here, since telling look-alikes apart is their purpose. Patches of the user's
// choice do not, as their colour says nothing about the pattern.
bool IsMeasured(const BarsPatch& patch) {
    return patch.use != PatchUse::kUnchecked;
}

std::string MatrixTitle(YCbCrMatrix matrix) {
    return matrix == YCbCrMatrix::kBt601 ? "BT.601" : "BT.709";
}

// The checked patches, what the picture holds there and what it should.
struct Checked {
    // Points into the pattern's patch table, which must outlive this.
    const BarsPatch* patch;
    Codes measured;
};

// Finds the simplest explanation for the measured codes by computing what they would be under each
// one and asking whether every patch agrees. The tolerance is in codes at the picture's own depth,
// not in 10-bit codes.
class FaultNamer {
  public:
    FaultNamer(std::vector<Checked> checked, YCbCrMatrix matrix, ColourRange range, int bits,
               double tolerance)
        : mChecked(std::move(checked)),
          mMatrix(matrix),
          mRange(range),
          mBits(bits),
          mTolerance(tolerance) {}

    // Every patch within tolerance of its colour coded this way, but those
    // `excused` lets off.
    bool Fits(YCbCrMatrix matrix, ColourRange range, bool swapped,
              const std::function<bool(const Checked&, const Codes&)>& excused = {}) const {
        // With no patches at all this is true, so Name then reports no fault.
        return std::all_of(mChecked.begin(), mChecked.end(), [&](const Checked& c) {
            Codes expected = ExpectedCodes(c.patch->colour, matrix, range, mBits);
            if (swapped) std::swap(expected.cb, expected.cr);
            // `excused` sees the expected codes after any exchange of Cb and Cr, and a patch it
            // lets off is not compared further.
            if (excused && excused(c, expected)) return true;
            return Within(Minus(c.measured, expected), mTolerance);
        });
    }

    // The first explanation that fits wins, so the order matters. Full-range values read as video
    // range would also pass as gain and offset: at 8 bits the luma slope is 255/219, about 1.16,
    // and black sits 16 codes low. Range is therefore tried before GainAndOffset, and the list of
    // patches comes last, when nothing else fits.
    std::vector<PictureFault> Name() const {
        if (Fits(mMatrix, mRange, false)) return {};
        if (Fits(Other(mMatrix), mRange, false)) {
            return {{PictureFaultKind::kMatrix,
                     "the values fit " + MatrixTitle(Other(mMatrix)) + ", not " +
                         MatrixTitle(mMatrix) + " that they are read with",
                     std::nullopt}};
        }
        if (Fits(mMatrix, Other(mRange), false)) {
            return {{PictureFaultKind::kRange,
                     mRange == ColourRange::kVideo
                         ? "full-range values in a stream read as video range"
                         : "video-range values in a stream read as full range",
                     std::nullopt}};
        }
        if (Fits(mMatrix, mRange, true)) {
            return {{PictureFaultKind::kChromaSwap, "Cb and Cr are exchanged", std::nullopt}};
        }
        const double black = BlackCode(mRange, mBits), white = WhiteCode(mRange, mBits);
        const auto clippedAt = [&](bool below) {
            // `below` is captured by value because it is a parameter of the outer lambda and is
            // gone when the inner one runs; black and white belong to Name and live long enough.
            return [&, below](const Checked& c, const Codes& expected) {
                const double edge = below ? black : white;
                // Only a patch that should lie beyond the edge by more than the tolerance can be
                // excused. At 8 bits in video range, -4% black is expected at 16 - 8.76 = 7.24;
                // with a tolerance of 2 it is excused if it reads between 14 and 18 and its chroma
                // is still right. Other patches must fit as usual.
                if (below ? expected.y >= black - mTolerance : expected.y <= white + mTolerance) {
                    return false;
                }
                return std::fabs(c.measured.y - edge) <= mTolerance &&
                       Within({0.0, c.measured.cb - expected.cb, c.measured.cr - expected.cr},
                              mTolerance);
            };
        };
        if (Fits(mMatrix, mRange, false, clippedAt(true))) {
            return {{PictureFaultKind::kSubBlackClipped,
                     "the patches below black read as black (Y' " + FixedText(black, 0) + ")",
                     std::nullopt}};
        }
        if (Fits(mMatrix, mRange, false, clippedAt(false))) {
            return {{PictureFaultKind::kSuperWhiteClipped,
                     "the patches above white read as white (Y' " + FixedText(white, 0) + ")",
                     std::nullopt}};
        }
        if (std::vector<PictureFault> faults = GainAndOffset(); !faults.empty()) return faults;
        std::string names;
        int out = 0;
        for (const Checked& c : mChecked) {
            const Codes expected = ExpectedCodes(c.patch->colour, mMatrix, mRange, mBits);
            if (Within(Minus(c.measured, expected), mTolerance)) continue;
            // The separator goes before every name but the first, and the same step counts the
            // patches that are off.
            names += (out++ ? ", " : "") + std::string(c.patch->name);
        }
        return {{PictureFaultKind::kPatches,
                 std::to_string(out) + " of " + std::to_string(mChecked.size()) +
                     " patches are off by more than " + FixedText(mTolerance, 1) +
                     " codes, in no pattern of one fault: " + names,
                 std::nullopt}};
    }

  private:
    // Luma scaled about black and moved, chroma scaled about the middle: the
    // fit of both must leave every patch within tolerance.
    std::vector<PictureFault> GainAndOffset() const {
        const double black = BlackCode(mRange, mBits), mid = MidCode(mBits);
        std::vector<double> ey, my, ec, mc;
        for (const Checked& c : mChecked) {
            const Codes e = ExpectedCodes(c.patch->colour, mMatrix, mRange, mBits);
            // Luma is taken relative to black, so the intercept of the line is directly how far
            // black has moved.
            ey.push_back(e.y - black);
            my.push_back(c.measured.y - black);
            ec.insert(ec.end(), {e.cb - mid, e.cr - mid});
            mc.insert(mc.end(), {c.measured.cb - mid, c.measured.cr - mid});
        }
        const Line luma = FitLine(ey, my);
        double chromaGain = 1.0, sxx = 0.0, sxy = 0.0;
        for (std::size_t i = 0; i < ec.size(); ++i) {
            sxx += ec[i] * ec[i];
            sxy += ec[i] * mc[i];
        }
        // Chroma is fitted through the origin, with no offset term, so a tint that moves neutral
        // patches off the middle is not explained as gain. If every patch is neutral the sum is
        // zero and the gain stays 1.
        if (sxx > 0.0) chromaGain = sxy / sxx;
        for (std::size_t i = 0; i < ey.size(); ++i) {
            if (std::fabs(luma.a * ey[i] + luma.b - my[i]) > mTolerance) return {};
        }
        for (std::size_t i = 0; i < ec.size(); ++i) {
            if (std::fabs(chromaGain * ec[i] - mc[i]) > mTolerance) return {};
        }
        std::vector<PictureFault> faults;
        // A gain counts only if it moves the end of the scale by more than the tolerance. In
        // 10-bit video range luma spans 940 - 64 = 876 codes, so with a tolerance of 4 a luma gain
        // error under about 0.46 % is not named. Chroma uses 448, its greatest distance from the
        // middle.
        const double span = WhiteCode(mRange, mBits) - black;
        const double chromaSpan = 0.5 * (MaxCode(mBits) + 1.0) * (224.0 / 256.0);
        const bool lumaGain = std::fabs(luma.a - 1.0) * span > mTolerance;
        const bool colourGain = std::fabs(chromaGain - 1.0) * chromaSpan > mTolerance;
        if (lumaGain || colourGain) {
            std::string detail = "the luma gain is " + FixedText((luma.a - 1.0) * 100.0, 1) +
                                 " %, the chroma gain " + FixedText((chromaGain - 1.0) * 100.0, 1) +
                                 " %";
            // The value is in per cent, 5.0 for a gain of 1.05. It is luma's when luma is out,
            // even if chroma is too; the text gives both.
            faults.push_back({PictureFaultKind::kGain, detail,
                              (lumaGain ? luma.a : chromaGain) * 100.0 - 100.0});
        }
        if (std::fabs(luma.b) > mTolerance) {
            faults.push_back(
                {PictureFaultKind::kOffset,
                 std::string(luma.b > 0 ? "black is lifted by " : "black is lowered by ") +
                     FixedText(std::fabs(luma.b), 1) + " codes",
                 luma.b});
        }
        return faults;
    }

    std::vector<Checked> mChecked;
    YCbCrMatrix mMatrix;
    ColourRange mRange;
    int mBits;
    double mTolerance;
};

}  // namespace

// Luma is the weighted sum of R′G′B′; the divisors bring the colour differences to ±0.5 for
// colours between 0 and 1. 75% yellow in 8-bit BT.601 video range has luma 0.6645, pb -0.375 and
// pr 0.061, giving Y' 161.5, Cb 44 and Cr 141.7. The codes stay fractional, since they are
// compared with means.
Codes ExpectedCodes(const Rgb& colour, YCbCrMatrix matrix, ColourRange range, int bits) {
    const LumaWeights w = WeightsOf(matrix);
    const double luma = w.kr * colour.r + (1.0 - w.kr - w.kb) * colour.g + w.kb * colour.b;
    const double pb = (colour.b - luma) / (2.0 * (1.0 - w.kb));
    const double pr = (colour.r - luma) / (2.0 * (1.0 - w.kr));
    const double top = MaxCode(bits);
    // The lowest and highest codes are the interface's timing references.
    const double low = Scale(bits), high = top - Scale(bits);
    Codes codes;
    if (range == ColourRange::kVideo) {
        codes = {(16.0 + 219.0 * luma) * Scale(bits), (128.0 + 224.0 * pb) * Scale(bits),
                 (128.0 + 224.0 * pr) * Scale(bits)};
    } else {
        codes = {luma * top, MidCode(bits) + pb * top, MidCode(bits) + pr * top};
    }
    // At 10 bits the codes are held to 4 to 1019, so full-range black is expected at 4 rather than
    // 0.
    codes.y = std::clamp(codes.y, low, high);
    codes.cb = std::clamp(codes.cb, low, high);
    codes.cr = std::clamp(codes.cr, low, high);
    return codes;
}

// Averages only the middle half of the patch in each direction, which keeps soft edges and small
// shifts of the bars out of the mean.
Codes MeasurePatch(const CodePicture& picture, const BarsPatch& patch) {
    const double quarterW = (patch.right - patch.left) / 4.0;
    const double quarterH = (patch.bottom - patch.top) / 4.0;
    const auto xs = PixelSpan(patch.left + quarterW, patch.right - quarterW, picture.width);
    const auto ys = PixelSpan(patch.top + quarterH, patch.bottom - quarterH, picture.height);
    const auto chroma = [](std::pair<int, int> span, int shift, int size) {
        const int step = 1 << shift;
        // The luma span is rounded inwards, start up and end down, so that no chroma sample
        // reaching outside it is used: luma 45 to 135 at half width gives chroma 23 to 67. A span
        // too narrow for that still yields one sample.
        const int first = std::min((span.first + step - 1) >> shift, size - 1);
        return std::pair<int, int>{first, std::clamp(span.second >> shift, first + 1, size)};
    };
    const int cw = picture.ChromaWidth(), ch = picture.ChromaHeight();
    const auto cxs = chroma(xs, picture.chromaShiftX, cw);
    const auto cys = chroma(ys, picture.chromaShiftY, ch);
    return {Mean(picture.y, picture.width, xs, ys), Mean(picture.cb, cw, cxs, cys),
            Mean(picture.cr, cw, cxs, cys)};
}

const BarsPattern* RecognisePattern(const CodePicture& picture) {
    // Luma only, through a straight line: gain, offset, range and clipping
    // leave the pattern's shape; so does either matrix, tried both ways.
    const double allowed = 0.03 * (MaxCode(picture.bits) + 1.0);
    const BarsPattern* best = nullptr;
    double bestScore = 0.0;
    std::size_t bestFits = 0;
    for (const BarsPattern& pattern : BarsPatterns()) {
        std::vector<Codes> measured;
        for (const BarsPatch& patch : pattern.patches) {
            // Measured once per pattern and used for both matrices; `i` below steps through these
            // in the same order, so both loops must skip the same patches.
            if (IsMeasured(patch)) measured.push_back(MeasurePatch(picture, patch));
        }
        for (const YCbCrMatrix matrix : {YCbCrMatrix::kBt601, YCbCrMatrix::kBt709}) {
            std::vector<double> e, m;
            std::size_t i = 0;
            for (const BarsPatch& patch : pattern.patches) {
                if (!IsMeasured(patch)) continue;
                e.push_back(
                    ExpectedCodes(patch.colour, matrix, ColourRange::kVideo, picture.bits).y);
                m.push_back(measured[i++].y);
            }
            const Line line = FitLine(e, m);
            // A flat picture gives a slope of 0 and an inverted one a negative slope. Without this
            // limit a flat picture would fit every patch of any pattern with a horizontal line.
            if (line.a < 0.5 || line.a > 2.0) continue;
            std::size_t fits = 0;
            for (std::size_t k = 0; k < e.size(); ++k) {
                if (std::fabs(line.a * e[k] + line.b - m[k]) <= allowed) ++fits;
            }
            const double score = static_cast<double>(fits) / static_cast<double>(e.size());
            // Patterns differ in their number of patches, so the share that fits is compared first
            // and the count breaks a tie. When both are equal the earlier pattern stays, which
            // gives the table's order its meaning.
            if (score > bestScore + 1e-9 ||
                (std::fabs(score - bestScore) <= 1e-9 && fits > bestFits)) {
                best = &pattern;
                bestScore = score;
                bestFits = fits;
            }
        }
    }
    // Nine tenths of the patches must fit: of EG 1's 23, 21 are enough (0.91) and 20 are not
    // (0.87). The pointer leads into the static table and stays valid.
    return bestScore >= 0.9 ? best : nullptr;
}

// The report keeps a pointer to `pattern`, which must outlive it. `tolerance10` is in 10-bit codes
// and is scaled to the picture's depth, so 8 becomes 2 for an 8-bit picture.
BarsReport CheckBars(const CodePicture& picture, const BarsPattern& pattern,
                     const PictureTags& tags, double tolerance10) {
    BarsReport report;
    report.pattern = &pattern;
    report.bits = picture.bits;
    report.toleranceCodes = tolerance10 * std::ldexp(1.0, picture.bits - 10);
    const RasterDefinition definition = DefinitionOf(picture.width, picture.height);
    const bool hd = definition == RasterDefinition::kHd;
    // Rasters that are not HD, including those that are neither SD nor HD, are read as BT.601 when
    // untagged.
    const YCbCrMatrix usual = hd ? YCbCrMatrix::kBt709 : YCbCrMatrix::kBt601;
    report.matrix = tags.matrix.value_or(usual);
    report.matrixAssumed = !tags.matrix;
    report.range = tags.range.value_or(ColourRange::kVideo);
    report.rangeAssumed = !tags.range;
    if (report.matrixAssumed) {
        report.notes.push_back("the stream does not tag its matrix: read as " + MatrixTitle(usual) +
                               ", as for " + (hd ? "HD" : "SD"));
    }
    if (report.rangeAssumed) {
        report.notes.push_back("the stream does not tag its range: read as video range");
    }
    std::vector<Checked> checked;
    for (const BarsPatch& patch : pattern.patches) {
        // Probes have done their work in RecognisePattern and are left out of the report.
        // Unchecked patches are reported with their measured codes alone and never reach
        // FaultNamer.
        if (patch.use == PatchUse::kProbe) continue;
        PatchResult result;
        result.name = patch.name;
        result.measured = MeasurePatch(picture, patch);
        if (patch.use == PatchUse::kChecked) {
            result.expected =
                ExpectedCodes(patch.colour, report.matrix, report.range, picture.bits);
            result.error = Minus(result.measured, *result.expected);
            checked.push_back({&patch, result.measured});
        }
        report.patches.push_back(result);
    }
    std::vector<PictureFault> faults =
        FaultNamer(checked, report.matrix, report.range, picture.bits, report.toleranceCodes)
            .Name();
    // Only SD's and HD's own rasters contradict a tag of the other matrix; a
    // proxy (320x180) may be coded in either.
    if (tags.matrix && *tags.matrix != usual && definition != RasterDefinition::kOther) {
        report.faults.push_back({PictureFaultKind::kTags,
                                 "a " + std::to_string(picture.width) + "x" +
                                     std::to_string(picture.height) + " picture tagged " +
                                     MatrixTitle(*tags.matrix) + " (" + (hd ? "HD" : "SD") +
                                     " is " + MatrixTitle(usual) + ")",
                                 std::nullopt});
        // Codes that fit the raster's matrix are the tag's fault alone.
        if (faults.size() == 1 && faults.front().kind == PictureFaultKind::kMatrix) faults.clear();
    }
    // A contradicting tag comes first, before the faults found in the codes.
    report.faults.insert(report.faults.end(), faults.begin(), faults.end());
    return report;
}

TimecodeReport CheckTimecode(const std::optional<std::string>& start, int rateNumerator,
                             int rateDenominator) {
    TimecodeReport report;
    report.start = start;
    if (!start) {
        report.notes.push_back("the file carries no timecode");
        return report;
    }
    // The shortest full timecode, HH:MM:SS:FF, has 11 characters, and the separator before the
    // frames is at index 8. Anything shorter is returned with neither a drop-frame verdict nor a
    // fault.
    if (start->size() < 11) return report;
    const bool drop = (*start)[8] == ';' || (*start)[8] == '.';
    report.dropFrame = drop;
    // Drop-frame counting is accepted only at 30000/1001 and 60000/1001. At 24000/1001 a
    // drop-frame separator is a fault, and a non-drop one passes without a note.
    const bool ntsc = rateDenominator == 1001 && (rateNumerator == 30000 || rateNumerator == 60000);
    const std::string rate =
        rateDenominator == 1 ? std::to_string(rateNumerator)
                             : FixedText(static_cast<double>(rateNumerator) / rateDenominator, 3);
    if (drop && !ntsc) {
        report.faults.push_back(
            {PictureFaultKind::kTags,
             "drop-frame timecode at " + rate + " frames a second, a rate that drops none",
             std::nullopt});
    } else if (!drop && ntsc) {
        // Only a note, since non-drop counting is allowed at these rates. Counting 30 frames as a
        // second at 29.970 makes an hour of timecode last 3603.6 seconds.
        report.notes.push_back("non-drop timecode at " + rate +
                               " frames a second: it runs slow of the clock");
    }
    return report;
}

const char* PictureFaultKindName(PictureFaultKind kind) {
    // There is no default case, so a compiler can warn when a new kind lacks its name; the return
    // below serves values outside the enumeration.
    switch (kind) {
        case PictureFaultKind::kMatrix: return "matrix";
        case PictureFaultKind::kRange: return "range";
        case PictureFaultKind::kChromaSwap: return "chroma-swap";
        case PictureFaultKind::kGain: return "gain";
        case PictureFaultKind::kOffset: return "offset";
        case PictureFaultKind::kSubBlackClipped: return "sub-black-clipped";
        case PictureFaultKind::kSuperWhiteClipped: return "super-white-clipped";
        case PictureFaultKind::kTags: return "tags";
        case PictureFaultKind::kPatches: return "patches";
    }
    return "patches";
}

}  // namespace barsandtone::lineup
