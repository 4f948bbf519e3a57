/*
 * Adds each edge to running sums and solves the line anew from them, so the edges themselves need
 * not be kept.
 */
#include "Lineup/Sound/CycleClock.h"

namespace barsandtone::lineup {

void CycleClock::AddEdge(double sequenceSeconds, double position) {
    const double x = sequenceSeconds * mFs;
    mN += 1;
    mSx += x;
    mSy += position;
    mSxx += x * x;
    mSxy += x * position;
    mRate = RateMeasured() ? (mSxy - mSx * mSy / mN) / SpreadX() : mPriorRate;
    mOffset = (mSy - mRate * mSx) / mN;
}

}  // namespace barsandtone::lineup
