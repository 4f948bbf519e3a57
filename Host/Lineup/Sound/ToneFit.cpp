#include "Lineup/Sound/ToneFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace barsandtone::lineup {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Inverts a symmetric 3 x 3 matrix by its adjugate.
void Invert(const double m[3][3], double out[3][3]) {
    const double a = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double b = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * a + m[0][1] * b + m[0][2] * c;
    out[0][0] = a / det;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    out[1][0] = b / det;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    out[2][0] = c / det;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
}

}  // namespace

ToneBasis::ToneBasis(double cyclesPerSample, int64_t blockLength)
    : mCyclesPerSample(cyclesPerSample),
      mBlockLength(blockLength),
      mCos(static_cast<std::size_t>(blockLength)),
      mSin(static_cast<std::size_t>(blockLength)),
      mWeight(static_cast<std::size_t>(blockLength)) {
    double gram[3][3] = {};
    for (int64_t j = 0; j < blockLength; ++j) {
        const auto i = static_cast<std::size_t>(j);
        const double angle = kTwoPi * std::fmod(static_cast<double>(j) * cyclesPerSample, 1.0);
        const double w = 0.5 - 0.5 * std::cos(kTwoPi * (static_cast<double>(j) + 0.5) /
                                              static_cast<double>(blockLength));
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        mCos[i] = static_cast<float>(w * c);
        mSin[i] = static_cast<float>(w * s);
        mWeight[i] = static_cast<float>(w);
        // The weighted Gram matrix, from the float tables the fit uses.
        gram[0][0] += mCos[i] * c;
        gram[0][1] += mCos[i] * s;
        gram[1][1] += mSin[i] * s;
        gram[0][2] += mCos[i];
        gram[1][2] += mSin[i];
        gram[2][2] += mWeight[i];
    }
    mWeightSum = gram[2][2];
    gram[1][0] = gram[0][1];
    gram[2][0] = gram[0][2];
    gram[2][1] = gram[1][2];
    Invert(gram, mInverse);
}

std::complex<double> ToneBasis::Solve(double sumX, double sumCos, double sumSin) const {
    const double p = mInverse[0][0] * sumCos + mInverse[0][1] * sumSin + mInverse[0][2] * sumX;
    const double q = mInverse[1][0] * sumCos + mInverse[1][1] * sumSin + mInverse[1][2] * sumX;
    // p cos + q sin = R cos(wj - θ) with θ = atan2(q, p): the phase at j = 0 is -θ.
    return {p, -q};
}

ToneBasis::BlockFit ToneBasis::Fit(double sumX, double sumCos, double sumSin,
                                   double sumSquares) const {
    const double p = mInverse[0][0] * sumCos + mInverse[0][1] * sumSin + mInverse[0][2] * sumX;
    const double q = mInverse[1][0] * sumCos + mInverse[1][1] * sumSin + mInverse[1][2] * sumX;
    const double d = mInverse[2][0] * sumCos + mInverse[2][1] * sumSin + mInverse[2][2] * sumX;
    // Least squares leave y'Wy - b'X'Wy unexplained.
    const double residual = sumSquares - (p * sumCos + q * sumSin + d * sumX);
    return {{p, -q}, d, std::max(0.0, residual) / mWeightSum};
}

double WrapPhase(double radians) {
    double wrapped = std::remainder(radians, kTwoPi);
    if (wrapped <= -std::numbers::pi) wrapped += kTwoPi;
    return wrapped;
}

double PhaseAt(double n, double cyclesPerSample) {
    // Split n so that the whole part's product loses no fraction of a cycle.
    const double whole = std::floor(n);
    const double cycles = std::fmod(whole * cyclesPerSample, 1.0) + (n - whole) * cyclesPerSample;
    return WrapPhase(kTwoPi * cycles);
}

std::optional<int64_t> LocateEdge(std::span<const float> window, double cyclesPerSample,
                                  bool onset) {
    const auto n = static_cast<int64_t>(window.size());
    if (n < 8) return std::nullopt;
    // The tone side: the outer half of the window beyond its middle.
    const int64_t toneFrom = onset ? n * 3 / 4 : 0;
    const int64_t toneTo = onset ? n : n / 4;
    // The sine by repeated rotation: over one window it stays exact to 1e-12.
    std::vector<double> cosines(static_cast<std::size_t>(n)), sines(static_cast<std::size_t>(n));
    const std::complex<double> step = std::polar(1.0, kTwoPi * cyclesPerSample);
    std::complex<double> turn = 1.0;
    for (int64_t i = 0; i < n; ++i, turn *= step) {
        cosines[static_cast<std::size_t>(i)] = turn.real();
        sines[static_cast<std::size_t>(i)] = turn.imag();
    }
    // The tone side fitted with a sine whose phase may drift linearly: a clock
    // a little off the nominal rate would otherwise bend the fit near the step.
    const double middle = 0.5 * static_cast<double>(toneFrom + toneTo - 1);
    const double scale = 1.0 / static_cast<double>(std::max<int64_t>(1, toneTo - toneFrom));
    auto basis = [&](int64_t i, double out[4]) {
        const double c = cosines[static_cast<std::size_t>(i)];
        const double s = sines[static_cast<std::size_t>(i)];
        const double t = (static_cast<double>(i) - middle) * scale;
        out[0] = c;
        out[1] = s;
        out[2] = t * c;
        out[3] = t * s;
    };
    double gram[4][5] = {};
    double energy = 0.0;
    for (int64_t i = toneFrom; i < toneTo; ++i) {
        double f[4];
        basis(i, f);
        const double y = window[static_cast<std::size_t>(i)];
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) gram[r][k] += f[r] * f[k];
            gram[r][4] += f[r] * y;
        }
        energy += y * y;
    }
    if (energy <= 0.0) return std::nullopt;
    // Gaussian elimination with partial pivoting on the augmented normal equations.
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            if (std::fabs(gram[r][col]) > std::fabs(gram[pivot][col])) pivot = r;
        }
        if (std::fabs(gram[pivot][col]) < 1e-12) return std::nullopt;
        for (int k = 0; k < 5; ++k) std::swap(gram[col][k], gram[pivot][k]);
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            const double factor = gram[r][col] / gram[col][col];
            for (int k = col; k < 5; ++k) gram[r][k] -= factor * gram[col][k];
        }
    }
    double coefficient[4];
    for (int r = 0; r < 4; ++r) coefficient[r] = gram[r][4] / gram[r][r];
    auto tone = [&](int64_t i) {
        double f[4];
        basis(i, f);
        return coefficient[0] * f[0] + coefficient[1] * f[1] + coefficient[2] * f[2] +
               coefficient[3] * f[3];
    };
    double residual = 0.0;
    for (int64_t i = toneFrom; i < toneTo; ++i) {
        const double e = window[static_cast<std::size_t>(i)] - tone(i);
        residual += e * e;
    }
    if (residual > 0.25 * energy) return std::nullopt;
    // cost(t): the silence side's energy plus the misfit of the tone side, with
    // the step at t; running sums give every t in one sweep.
    const int64_t searchFrom = onset ? 0 : toneTo;
    const int64_t searchTo = onset ? toneFrom : n;
    std::vector<double> silence(static_cast<std::size_t>(n + 1)),
        misfit(static_cast<std::size_t>(n + 1));
    for (int64_t i = 0; i < n; ++i) {
        const double y = window[static_cast<std::size_t>(i)];
        const double e = y - tone(i);
        silence[static_cast<std::size_t>(i + 1)] = silence[static_cast<std::size_t>(i)] + y * y;
        misfit[static_cast<std::size_t>(i + 1)] = misfit[static_cast<std::size_t>(i)] + e * e;
    }
    double bestCost = std::numeric_limits<double>::infinity();
    int64_t best = searchFrom;
    for (int64_t t = searchFrom; t <= searchTo; ++t) {
        const auto at = static_cast<std::size_t>(t);
        const double cost = onset
                                ? silence[at] + (misfit[static_cast<std::size_t>(n)] - misfit[at])
                                : misfit[at] + (silence[static_cast<std::size_t>(n)] - silence[at]);
        if (cost < bestCost) {
            bestCost = cost;
            best = t;
        }
    }
    return best;
}

}  // namespace barsandtone::lineup
