// The long run of the sine paths' comparison: the cases of the test suite's
// slice (Tests/Src/Audio/SinePathCases.h), drawn on until each vector path that
// this processor has has written at least --samples samples (10^9 unless
// told), every one compared bit for bit with the scalar path. Prints, for each
// path, the samples compared, how many the doubt test sent back to the scalar
// sine, and the mismatches; exits 1 when there is any.
//
//   SinePathIdentity [--samples=N] [--seed=S] [--doubt-bound=B]
//
// --doubt-bound replaces the kernel's bound, to see what a wrong one lets
// through (0 turns the doubt test off).

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "SinePathCases.h"

namespace {

struct Options {
    int64_t samples = 1'000'000'000;
    uint64_t seed = 20261222;
    double doubtBound = kRoundingDoubtBound;
};

template <class T>
bool ParseValue(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const std::string_view text =
            equals == std::string_view::npos ? std::string_view{} : argument.substr(equals + 1);
        bool parsed = false;
        if (name == "--samples")
            parsed = ParseValue(text, options.samples) && options.samples > 0;
        else if (name == "--seed")
            parsed = ParseValue(text, options.seed);
        else if (name == "--doubt-bound")
            parsed = ParseValue(text, options.doubtBound);
        if (!parsed) {
            std::fprintf(stderr, "SinePathIdentity: bad argument '%s'\n", argv[i]);
            return false;
        }
    }
    return true;
}

void Report(const char* kind, const audiotest::PathComparison& comparison) {
    std::printf("  %-9s %10lld cases %12lld samples %10lld rewritten %6lld mismatches\n", kind,
                static_cast<long long>(comparison.cases),
                static_cast<long long>(comparison.samples),
                static_cast<long long>(comparison.rewritten),
                static_cast<long long>(comparison.mismatches));
    if (comparison.mismatches > 0) std::printf("    first: %s\n", comparison.firstMismatch.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: SinePathIdentity [--samples=N] [--seed=S] [--doubt-bound=B]\n");
        return 2;
    }
    std::printf("seed %llu, doubt bound %a, at least %lld samples a path\n",
                static_cast<unsigned long long>(options.seed), options.doubtBound,
                static_cast<long long>(options.samples));
    int64_t mismatches = 0;
    for (SinePath path : {SinePath::kSse2, SinePath::kAvx2}) {
        if (!HasSinePath(path)) {
            std::printf("%s path: not on this processor\n", audiotest::SinePathName(path));
            continue;
        }
        const auto started = std::chrono::steady_clock::now();
        audiotest::SineCaseSource source(options.seed);
        audiotest::PathComparison requests;
        audiotest::PathComparison nearTies;
        while (requests.samples + nearTies.samples < options.samples) {
            const audiotest::SineCase c = source.Next();
            (c.nearTie ? nearTies : requests).Compare(c, path, options.doubtBound);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        std::printf("%s path, %.0f s:\n", audiotest::SinePathName(path), took.count());
        Report("requests", requests);
        Report("near ties", nearTies);
        mismatches += requests.mismatches + nearTies.mismatches;
    }
    return mismatches == 0 ? 0 : 1;
}
