#include "Lineup/Sound/SectionStretch.h"

#include <algorithm>
#include <cmath>

#include "Lineup/Sound/RunFits.h"

namespace barsandtone::lineup {

void SectionStretch::Frame(const SoundFrame& frame) {
    if (frame.AllQuiet()) {
        if (mStretchOpen) CloseStretch(frame.lastLoud);
    } else if (!mStretchOpen) {
        mStretchOpen = true;
        // A sine that starts at phase 0 is still below the floor at its first sample.
        mStretchStart = frame.firstLoudOfAny >= 0 ? std::max<int64_t>(0, frame.firstLoudOfAny - 1)
                                                  : frame.start;
    }
}

void SectionStretch::CloseStretch(int64_t lastLoud) {
    const int64_t end = lastLoud + 1;
    if (mStretchStart == mEvidenceStretch) mEvidenceStretchEnd = end;
    mStretches.push_back({mStretchStart, end});
    if (mStretches.size() > 64) mStretches.pop_front();
    mStretchOpen = false;
}

int64_t SectionStretch::StretchContaining(int64_t position) const {
    if (mStretchOpen && position >= mStretchStart) return mStretchStart;
    for (auto at = mStretches.rbegin(); at != mStretches.rend(); ++at) {
        if (at->first <= position) return at->first;
    }
    return position;
}

void SectionStretch::Evidence(int64_t from, int64_t to) {
    // The steady tone's blocks lie on the file's grid, not the tone's: one
    // may begin in the silence before the sound it holds.
    from = std::max(from, std::min(StretchContaining(to - 1), to - 1));
    mEvidenceStart = std::min(mEvidenceStart, from);
    const int64_t first = StretchContaining(from);
    if (!mSectionStart || first < *mSectionStart) mSectionStart = first;
    if (to <= mEvidenceEnd) return;
    mEvidenceEnd = to;
    mEvidenceStretch = StretchContaining(to - 1);
    mEvidenceStretchEnd = -1;
    if (!(mStretchOpen && mEvidenceStretch == mStretchStart)) {
        for (const auto& [start, end] : mStretches) {
            if (start == mEvidenceStretch) mEvidenceStretchEnd = end;
        }
    }
}

std::optional<SectionBounds> SectionStretch::Finish(int64_t lastLoud,
                                                    std::span<const Finding> findings,
                                                    int64_t longestBlock, int64_t seen) {
    if (mStretchOpen) CloseStretch(lastLoud);
    if (!mSectionStart) return std::nullopt;
    int64_t end = mEvidenceStretchEnd >= 0 ? mEvidenceStretchEnd : lastLoud + 1;
    // Sound that goes on past the line-up's last tone without a break is
    // something else (programme): the section ends soon after that tone.
    const int64_t reach =
        std::llround((kRunGuardSeconds + kFrameSeconds * 5) * mFs) + 2 * longestBlock;
    end = std::min(end, mEvidenceEnd + reach);
    // Where, after the last tone, a channel sounds that the line-up holds
    // silent, something else has begun.
    for (const Finding& f : findings) {
        if (f.what == Finding::What::kSounds && f.from >= mEvidenceEnd - longestBlock)
            end = std::min(end, f.from);
    }
    // Likewise sound that leads into its first tone without a break (a slate).
    const int64_t start = std::max(*mSectionStart, mEvidenceStart - reach);
    return SectionBounds{start, std::clamp(end, start, seen)};
}

std::optional<int64_t> FirstWholeCycle(const CycleClock& clock, double cycleSeconds,
                                       std::optional<int64_t> sectionStart, int64_t seen) {
    if (clock.Edges() == 0) return std::nullopt;
    const double cycle = clock.CycleSamples();
    for (int64_t j = clock.CycleAt(-0.5); j <= clock.CycleAt(static_cast<double>(seen)); ++j) {
        const double start = clock.At(static_cast<double>(j) * cycleSeconds);
        // The clock places a cycle's start to a sample either way.
        const int64_t first = sectionStart.value_or(0);
        if (std::llround(start) < first - 1) continue;
        if (start + cycle <= static_cast<double>(seen) + 1.0)
            return std::max<int64_t>(first, std::llround(start));
        break;
    }
    return std::nullopt;
}

}  // namespace barsandtone::lineup
