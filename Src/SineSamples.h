#pragma once

// The samples of a tone span from its angles: float(sin(angle) * gain) for the
// first angle, then for that angle plus the step, plus the step again, and so
// on, the angle grown by repeated addition in double precision. The sines are
// evaluated one libm sin at a time (the scalar path) or, where the C library
// has a vector sin, two (SSE2) or four (AVX2) at a time; every path writes the
// same bits. [any thread, reentrant]

#include <cstdint>

struct SineSpan {
    double angle;  // of the first sample, in radians
    double step;   // added once for each further sample
    double gain;
};

// Slowest first: where a path exists, so do the ones before it.
enum class SinePath { kScalar, kSse2, kAvx2 };

// How far, relative to its magnitude, a vector sine may lie from the scalar
// sine of the same angle, with a wide margin. A sample is exact when both ends
// of that interval, times the gain, round to the same float; every other
// sample is written with the scalar sine.
//
// glibc's manual lists the known maximum errors of its math functions
// ("Known Maximum Errors in Math Functions"): 1 ulp for the double sin on
// x86-64. glibc's page on its vector math library (libmvec) says that its
// functions pass a 4-ulp maximum relative error criterion. The two sines then
// differ by at most 5 ulp, and one ulp of a normal double is at most 2^-52 of
// its magnitude: they lie within 5 * 2^-52 < 2^-49.6 of each other. The bound
// is 2^-44, about 51 times that. A wider bound only rewrites more samples:
// this one, about one in 700 000.
inline constexpr double kRoundingDoubtBound = 0x1p-44;

// The path of every tone the module renders, chosen once when the module is
// loaded: the fastest that the build and the processor have, or a slower one
// when the environment variable BARSANDTONE_SINE_PATH says "scalar" or "sse2".
SinePath SelectedSinePath();

// Whether the build and the processor have the path.
bool HasSinePath(SinePath path);

// Writes out[0] to out[count - 1] on the selected path; returns how many
// samples the doubt test had rewritten with the scalar sine.
int64_t WriteSines(const SineSpan& span, float* out, int64_t count);

// The same on a given path with a given doubt bound, for tests that compare
// the paths and show what a wrong bound lets through. A path the build or the
// processor lacks writes on the scalar path.
int64_t WriteSines(const SineSpan& span, float* out, int64_t count, SinePath path,
                   double doubtBound);
