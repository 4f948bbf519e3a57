#include "SineSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#if BARSANDTONE_VECTOR_SINE
// The build links glibc's vector math library (libmvec) where it has one, on
// x86-64; it decides that once, in Src/CMakeLists.txt. Elsewhere (the Windows
// build) the scalar path is the only one.
#include <immintrin.h>

// libmvec's sin under the names of the x86-64 vector function ABI: 2 doubles
// with SSE2, 4 doubles with AVX2.
extern "C" {
__m128d _ZGVbN2v_sin(__m128d angles);
__attribute__((target("avx2"))) __m256d _ZGVdN4v_sin(__m256d angles);
}
#endif

namespace {

// The definition, one libm sin a sample.
int64_t WriteScalarSines(const SineSpan& span, float* out, int64_t count) {
    double angle = span.angle;
    for (int64_t i = 0; i < count; ++i) {
        out[i] = static_cast<float>(std::sin(angle) * span.gain);
        angle += span.step;
    }
    return 0;
}

#if BARSANDTONE_VECTOR_SINE
SinePath FastestSinePath() {
    __builtin_cpu_init();  // the module's initialisers may run before libgcc's
    return __builtin_cpu_supports("avx2") ? SinePath::kAvx2 : SinePath::kSse2;
}

// Where a vector sine leaves a sample in doubt, the scalar sine writes it; one
// bit of `doubted` a lane. Returns the samples rewritten.
int64_t RewriteDoubted(unsigned doubted, const double* angles, double gain, float* out) {
    int64_t rewritten = 0;
    for (int lane = 0; doubted != 0; ++lane, doubted >>= 1) {
        if ((doubted & 1) == 0) continue;
        out[lane] = static_cast<float>(std::sin(angles[lane]) * gain);
        ++rewritten;
    }
    return rewritten;
}

// The vector loops below take the angles from the scalar path's additions, in
// its order, and write each sample as float(v * gain) from the vector sine v.
// Rounding is monotone: when v * (1 - bound) * gain and v * (1 + bound) * gain
// round to the same float, so does s * gain for the scalar sine s between
// them. Where they do not, the sample is in doubt; so it is where v is zero,
// subnormal or NaN, since below the smallest normal double one ulp is a fixed
// size rather than a share of the magnitude.
constexpr double kSmallestNormal = std::numeric_limits<double>::min();
constexpr int64_t kAllButSign = std::numeric_limits<int64_t>::max();

int64_t WriteSse2Sines(const SineSpan& span, float* out, int64_t count, double doubtBound) {
    const __m128d gain = _mm_set1_pd(span.gain);
    const __m128d below = _mm_set1_pd(1.0 - doubtBound);
    const __m128d above = _mm_set1_pd(1.0 + doubtBound);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(kAllButSign));
    const __m128d smallest = _mm_set1_pd(kSmallestNormal);
    double angle = span.angle;
    int64_t rewritten = 0;
    int64_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const double first = angle;
        const double second = first + span.step;
        angle = second + span.step;
        const __m128d angles = _mm_setr_pd(first, second);
        const __m128d sines = _ZGVbN2v_sin(angles);
        const __m128 samples = _mm_cvtpd_ps(_mm_mul_pd(sines, gain));
        const __m128 low = _mm_cvtpd_ps(_mm_mul_pd(_mm_mul_pd(sines, below), gain));
        const __m128 high = _mm_cvtpd_ps(_mm_mul_pd(_mm_mul_pd(sines, above), gain));
        const unsigned doubted =
            (_mm_movemask_ps(_mm_cmpneq_ps(low, high)) & 0b11) |
            _mm_movemask_pd(_mm_cmpnge_pd(_mm_and_pd(sines, magnitude), smallest));
        _mm_storel_pi(reinterpret_cast<__m64*>(out + i), samples);
        if (doubted != 0) {
            alignas(16) double lanes[2];
            _mm_store_pd(lanes, angles);
            rewritten += RewriteDoubted(doubted, lanes, span.gain, out + i);
        }
    }
    return rewritten + WriteScalarSines({angle, span.step, span.gain}, out + i, count - i);
}

__attribute__((target("avx2"))) int64_t WriteAvx2Sines(const SineSpan& span, float* out,
                                                       int64_t count, double doubtBound) {
    const __m256d gain = _mm256_set1_pd(span.gain);
    const __m256d below = _mm256_set1_pd(1.0 - doubtBound);
    const __m256d above = _mm256_set1_pd(1.0 + doubtBound);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(kAllButSign));
    const __m256d smallest = _mm256_set1_pd(kSmallestNormal);
    double angle = span.angle;
    int64_t rewritten = 0;
    int64_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const double a0 = angle;
        const double a1 = a0 + span.step;
        const double a2 = a1 + span.step;
        const double a3 = a2 + span.step;
        angle = a3 + span.step;
        const __m256d angles = _mm256_setr_pd(a0, a1, a2, a3);
        const __m256d sines = _ZGVdN4v_sin(angles);
        const __m128 samples = _mm256_cvtpd_ps(_mm256_mul_pd(sines, gain));
        const __m128 low = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_mul_pd(sines, below), gain));
        const __m128 high = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_mul_pd(sines, above), gain));
        const unsigned doubted = _mm_movemask_ps(_mm_cmpneq_ps(low, high)) |
                                 _mm256_movemask_pd(_mm256_cmp_pd(_mm256_and_pd(sines, magnitude),
                                                                  smallest, _CMP_NGE_UQ));
        _mm_storeu_ps(out + i, samples);
        if (doubted != 0) {
            alignas(32) double lanes[4];
            _mm256_store_pd(lanes, angles);
            rewritten += RewriteDoubted(doubted, lanes, span.gain, out + i);
        }
    }
    return rewritten + WriteScalarSines({angle, span.step, span.gain}, out + i, count - i);
}

int64_t WriteVectorSines(SinePath path, const SineSpan& span, float* out, int64_t count,
                         double doubtBound) {
    return path == SinePath::kAvx2 ? WriteAvx2Sines(span, out, count, doubtBound)
                                   : WriteSse2Sines(span, out, count, doubtBound);
}
#else
SinePath FastestSinePath() {
    return SinePath::kScalar;
}

int64_t WriteVectorSines(SinePath, const SineSpan& span, float* out, int64_t count, double) {
    return WriteScalarSines(span, out, count);
}
#endif

// "scalar" and "sse2" cap the path; anything else leaves the fastest.
SinePath SelectSinePath(SinePath fastest) {
    const char* setting = std::getenv("BARSANDTONE_SINE_PATH");
    if (setting == nullptr) return fastest;
    if (std::strcmp(setting, "scalar") == 0) return SinePath::kScalar;
    if (std::strcmp(setting, "sse2") == 0) return std::min(fastest, SinePath::kSse2);
    return fastest;
}

const SinePath kFastestSinePath = FastestSinePath();
const SinePath kSelectedSinePath = SelectSinePath(kFastestSinePath);

}  // namespace

SinePath SelectedSinePath() {
    return kSelectedSinePath;
}

bool HasSinePath(SinePath path) {
    return path <= kFastestSinePath;
}

int64_t WriteSines(const SineSpan& span, float* out, int64_t count) {
    return WriteSines(span, out, count, kSelectedSinePath, kRoundingDoubtBound);
}

int64_t WriteSines(const SineSpan& span, float* out, int64_t count, SinePath path,
                   double doubtBound) {
    if (count <= 0) return 0;
    if (path == SinePath::kScalar || !HasSinePath(path)) return WriteScalarSines(span, out, count);
    return WriteVectorSines(path, span, out, count, doubtBound);
}
