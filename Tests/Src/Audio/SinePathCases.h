#pragma once

// The sine paths side by side: tone spans drawn as hosts and the sequences
// request them, and spans built to sit on float rounding ties, each written on
// the scalar path and on a vector path and compared bit for bit. The test suite
// runs a slice of these; Bench/Audio/SinePathIdentity.cpp runs them for longer.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "SineKernel.h"
#include "SineSamples.h"

namespace audiotest {

inline const char* SinePathName(SinePath path) {
    switch (path) {
        case SinePath::kScalar: return "scalar";
        case SinePath::kSse2: return "SSE2";
        case SinePath::kAvx2: return "AVX2";
    }
    return "?";
}

// One span of tone as the kernel writes it.
struct SineCase {
    SineSpan span;
    int64_t count;
    bool nearTie;        // built on a rounding tie, not drawn as a request
    std::string origin;  // how the span came about, for a report
};

// A float with all the digits that tell it from its neighbours.
inline std::string FloatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Draws the cases: three of every four are requests as RenderTone receives
// them, the fourth a span whose sines cross a float rounding tie one ulp at a
// time. Deterministic for a seed.
class SineCaseSource {
  public:
    explicit SineCaseSource(uint64_t seed) : mRandom(seed) {}

    SineCase Next() { return (++mDrawn % 4 == 0) ? NearTie() : Request(); }

    // A request: the line-up frequencies, random ones, ones just below half
    // the rate and far beyond it; gains 1, 0.25, 0.125, 0.0625, 1e-15 and
    // random ones; start samples small, negative and very large; 1 to 5000
    // samples.
    SineCase Request() {
        const int64_t ticks = Ticks();
        const double rateHz = HzFromFrameRate(FrameRate(ticks));
        const float frequency = Frequency(rateHz);
        const float amplitude = Amplitude();
        const int64_t first = FirstSample(ticks);
        const int64_t count = Between(1, 5000);
        return {ToneSpan(FrameRate(ticks), TickTime(first * ticks), frequency, amplitude), count,
                false,
                "request: " + std::to_string(ticks) + " ticks a sample, " + FloatText(frequency) +
                    " Hz, amplitude " + FloatText(amplitude) + ", from sample " +
                    std::to_string(first)};
    }

    // A span whose samples, times the gain, pass a point halfway between two
    // neighbouring floats in steps of one ulp of the angle. Where the two
    // sines differ in their last bits there, they round to different floats.
    SineCase NearTie() {
        const float gain = Amplitude();
        // A float within the reach of sin(angle) * gain, and the midpoint
        // between it and its neighbour away from zero, exactly.
        constexpr float kInfinity = std::numeric_limits<float>::infinity();
        const float near = static_cast<float>(Uniform(-1.0, 1.0) * gain);
        const float beyond = std::nextafter(near, near < 0 ? -kInfinity : kInfinity);
        const double midpoint = (static_cast<double>(near) + static_cast<double>(beyond)) / 2;
        const double sine = std::clamp(midpoint / gain, -1.0, 1.0);
        const double centre = Coin() ? std::asin(sine) : std::numbers::pi - std::asin(sine);
        const double ulp = std::nextafter(centre, std::numeric_limits<double>::infinity()) - centre;
        constexpr int64_t kHalfWidth = 24;
        char tie[40];
        std::snprintf(tie, sizeof tie, "%.17g", midpoint);
        return {{centre - kHalfWidth * ulp, ulp, gain},
                2 * kHalfWidth + 1,
                true,
                std::string("near the tie ") + tie + " at amplitude " + FloatText(gain)};
    }

  private:
    int64_t Between(int64_t low, int64_t high) {
        return std::uniform_int_distribution<int64_t>(low, high)(mRandom);
    }
    double Uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(mRandom);
    }
    double LogUniform(double low, double high) {
        return std::exp(Uniform(std::log(low), std::log(high)));
    }
    bool Coin() { return Between(0, 1) == 1; }

    // Mostly the common sample rates; sometimes any tick count, from 1 tick a
    // sample (254 GHz) to one sample in about 4 s.
    int64_t Ticks() {
        static constexpr std::array<int64_t, 11> kCommon = {
            31752000, 23040000, 15876000, 11520000, 7938000, 5760000,
            5292000,  2880000,  2646000,  1440000,  1323000,
        };
        if (Between(0, 5) != 0) return kCommon[static_cast<std::size_t>(Between(0, 10))];
        return static_cast<int64_t>(LogUniform(1.0, 1e12));
    }

    float Frequency(double rateHz) {
        static constexpr std::array<float, 8> kLineUp = {1000.0f, 400.0f, 80.0f,  880.0f,
                                                         1320.0f, 88.5f,  660.0f, 2000.0f};
        const float half = static_cast<float>(rateHz / 2);
        switch (Between(0, 9)) {
            case 0:
            case 1:
            case 2: return kLineUp[static_cast<std::size_t>(Between(0, 7))];
            case 3: return std::nextafter(half, 0.0f);
            case 4: return static_cast<float>(rateHz / 2 * (1.0 - LogUniform(1e-7, 1e-2)));
            case 5: return static_cast<float>(LogUniform(1e-3, rateHz / 2));
            case 6: return static_cast<float>(LogUniform(rateHz / 2, rateHz * 1e6));
            case 7: return static_cast<float>(-LogUniform(1e-3, rateHz));
            default: return static_cast<float>(Uniform(0.0, rateHz / 2));
        }
    }

    // The levels the sequences use and 1e-15; random ones, one in ten of
    // them negative.
    float Amplitude() {
        static constexpr std::array<float, 5> kLevels = {1.0f, 0.25f, 0.125f, 0.0625f, 1e-15f};
        if (Coin()) return kLevels[static_cast<std::size_t>(Between(0, 4))];
        const float level = static_cast<float>(LogUniform(1e-20, 2.0));
        return Between(0, 9) == 0 ? -level : level;
    }

    // Small, negative and very large start samples, each of whose tick times
    // fits in 64 bits.
    int64_t FirstSample(int64_t ticks) {
        const int64_t farthest = std::numeric_limits<int64_t>::max() / ticks;
        switch (Between(0, 4)) {
            case 0: return Between(0, 1'000'000);
            case 1: return -Between(0, std::min<int64_t>(farthest, 1'000'000'000));
            case 2: return Between(0, std::min<int64_t>(farthest, int64_t{1} << 40));
            case 3: return Between(-farthest, farthest);
            default: return farthest - Between(0, std::min<int64_t>(farthest, 5000));
        }
    }

    std::mt19937_64 mRandom;
    int64_t mDrawn = 0;
};

// The outcome of comparing a vector path with the scalar path.
struct PathComparison {
    int64_t cases = 0;
    int64_t samples = 0;
    int64_t rewritten = 0;  // samples the doubt test sent back to the scalar sine
    int64_t mismatches = 0;
    std::string firstMismatch;

    void Compare(const SineCase& c, SinePath path, double doubtBound) {
        const auto n = static_cast<std::size_t>(c.count);
        mScalar.resize(n);
        mVector.resize(n);
        WriteSines(c.span, mScalar.data(), c.count, SinePath::kScalar, doubtBound);
        rewritten += WriteSines(c.span, mVector.data(), c.count, path, doubtBound);
        ++cases;
        samples += c.count;
        if (std::memcmp(mScalar.data(), mVector.data(), n * sizeof(float)) == 0) return;
        for (std::size_t i = 0; i < n; ++i) {
            if (std::bit_cast<uint32_t>(mScalar[i]) == std::bit_cast<uint32_t>(mVector[i]))
                continue;
            if (mismatches++ == 0)
                firstMismatch = c.origin + ", sample " + std::to_string(i) + ": scalar " +
                                FloatText(mScalar[i]) + ", vector " + FloatText(mVector[i]);
        }
    }

  private:
    std::vector<float> mScalar;
    std::vector<float> mVector;
};

}  // namespace audiotest
