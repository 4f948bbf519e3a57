/*
 * Draws and redraws one status line on stderr. Update drops calls that come too early or too soon
 * after the last drawing, and mShown tells the destructor whether there is a line to clear.
 */
#include "App/ProgressLine.h"

#include <unistd.h>

#include <cstdio>

namespace barsandtone::app {
namespace {
constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
}  // namespace

ProgressLine::ProgressLine(std::string label)
    : mLabel(std::move(label)), mEnabled(isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
    if (mShown) std::fputs("\r\033[K", stderr);
}

void ProgressLine::Update(double fraction, const std::string& detail) {
    if (!mEnabled) return;
    const Clock::time_point now = Clock::now();
    if (now - mStart < kQuietStart || now - mLastDrawn < kRedrawInterval) return;
    mLastDrawn = now;
    mShown = true;
    // The carriage return goes back over the old text and the escape sequence erases what a
    // shorter line leaves behind. The percentage is cut, not rounded: 0.999 shows 99%.
    std::fprintf(stderr, "\r%s %3d%%%s%s\033[K", mLabel.c_str(), static_cast<int>(fraction * 100.0),
                 detail.empty() ? "" : "  ", detail.c_str());
    std::fflush(stderr);
}

double ProgressLine::Elapsed() const {
    return std::chrono::duration<double>(Clock::now() - mStart).count();
}

}  // namespace barsandtone::app
