#pragma once

#include <chrono>
#include <string>

namespace barsandtone::app {

// A one-line progress report on stderr for work that takes more than about a
// second. It shows only when stderr is a terminal, so files and pipes receive
// nothing, and it clears its line when done. [one thread]
class ProgressLine {
  public:
    explicit ProgressLine(std::string label);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Reports the fraction done, 0.0 to 1.0, and what `detail` adds ("120 of
    // 2250 frames"); redraws at most ten times a second.
    void Update(double fraction, const std::string& detail = {});
    // The seconds since the work began.
    double Elapsed() const;

  private:
    using Clock = std::chrono::steady_clock;

    std::string mLabel;
    bool mEnabled;
    bool mShown = false;
    Clock::time_point mStart = Clock::now();
    Clock::time_point mLastDrawn{};
};

}  // namespace barsandtone::app
