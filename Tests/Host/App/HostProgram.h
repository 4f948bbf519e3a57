#pragma once

// What the end-to-end tests of the barsandtone program share: the program run
// as a user runs it in a scratch folder of the test's own (BARSANDTONE_PROGRAM
// names it), its WAV and PNG files read back with outside tools (sox,
// sndfile-info, pngtopnm), and the module's own audio to compare them with.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "HostRecords.h"
#include "OutsideTools.h"
#include "ScratchFolder.h"
#include "TheModule.h"
#include "ToneSettings.h"

namespace hosttests {

namespace fs = std::filesystem;

// What the outside readers tell about a WAV file.
struct WavFacts {
    std::string channels, rate, samples, bits, encoding, channelMask;
};

inline WavFacts ProbeWav(const fs::path& file) {
    const std::string name = ShellQuoted(file.string());
    auto soxi = [&](const char* option) {
        return Trimmed(ToolOutput(std::string("soxi -V1 ") + option + " " + name));
    };
    WavFacts facts{soxi("-c"), soxi("-r"), soxi("-s"), soxi("-b"), soxi("-e"), ""};
    std::istringstream info(ToolOutput("sndfile-info " + name));
    for (std::string line; std::getline(info, line);) {
        const auto at = line.find("Channel Mask  : ");
        if (at != std::string::npos)
            facts.channelMask = line.substr(at + 16, line.find(' ', at + 16) - at - 16);
    }
    return facts;
}

// The samples of a WAV file, interleaved, as libsndfile's converter reads
// them (sox passes samples through 32-bit integers, which rounds small floats).
inline std::vector<float> WavSamples(const fs::path& file, const fs::path& scratch) {
    const fs::path raw = scratch / "samples.raw";
    ToolOutput("sndfile-convert -endian=little -float32 " + ShellQuoted(file.string()) + " " +
               ShellQuoted(raw.string()));
    const std::string bytes = ReadFile(raw);
    fs::remove(raw);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// What the module renders for a stored record in requests of blockSize
// samples, interleaved in the given order of module channels.
inline std::vector<float> ModuleSamples(const ToneSettings& settings, int64_t count,
                                        int64_t blockSize, const std::vector<int>& fileOrder) {
    const auto channels = static_cast<std::size_t>(settings.channelCount);
    std::vector<std::vector<float>> buffers(channels, std::vector<float>(count));
    std::vector<float*> table(channels);
    for (int64_t start = 0; start < count; start += blockSize) {
        for (std::size_t c = 0; c < channels; ++c) table[c] = buffers[c].data() + start;
        AudioRequest request{};
        request.startSample = start;
        request.sampleCount = static_cast<uint32_t>(std::min(blockSize, count - start));
        request.channelBuffers = table.data();
        request.storedSettings = &settings;
        EXPECT_EQ(testsupport::TheModule().RenderAudio(request), 0);
    }
    std::vector<float> interleaved;
    for (int64_t i = 0; i < count; ++i) {
        for (const int channel : fileOrder) interleaved.push_back(buffers[channel][i]);
    }
    return interleaved;
}

inline void ExpectBitIdentical(const std::vector<float>& samples,
                               const std::vector<float>& expected) {
    ASSERT_EQ(samples.size(), expected.size());
    EXPECT_EQ(std::memcmp(samples.data(), expected.data(), samples.size() * sizeof(float)), 0);
}

// Which samples lie in a silence: zero, and so are their neighbours in time.
inline std::vector<bool> Silences(const std::vector<float>& interleaved, std::size_t channels) {
    std::vector<bool> silent(interleaved.size());
    for (std::size_t i = channels; i + channels < interleaved.size(); ++i) {
        silent[i] = interleaved[i - channels] == 0.0f && interleaved[i] == 0.0f &&
                    interleaved[i + channels] == 0.0f;
    }
    return silent;
}

inline ToneSettings DefaultsWithChannels(int32_t channels) {
    ToneSettings settings = kDefaultToneSettings;
    settings.channelCount = channels;
    settings.channelType = ChannelTypeForCount(channels);
    return settings;
}

struct Picture {
    int width = 0, height = 0;
    std::string rgb;  // 3 bytes a pixel, top line first

    std::array<int, 3> At(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return {static_cast<uint8_t>(rgb[at]), static_cast<uint8_t>(rgb[at + 1]),
                static_cast<uint8_t>(rgb[at + 2])};
    }
};

// A PNG file as netpbm decodes it.
inline Picture ReadPng(const fs::path& file) {
    const std::string ppm = ToolOutput("pngtopnm " + ShellQuoted(file.string()));
    std::istringstream header(ppm);
    std::string magic;
    int maxValue = 0;
    Picture picture;
    header >> magic >> picture.width >> picture.height >> maxValue;
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxValue, 255);
    const auto start = static_cast<std::size_t>(header.tellg()) + 1;
    picture.rgb = ppm.substr(start);
    EXPECT_EQ(picture.rgb.size(), static_cast<std::size_t>(picture.width) * picture.height * 3);
    return picture;
}

class HostProgram : public hosttests::ScratchFolderTest {
  public:
    Outcome Run(const std::vector<std::string>& arguments) const {
        return hosttests::RunProgram(BARSANDTONE_PROGRAM, arguments, mRoot);
    }

    const fs::path& Root() const { return mRoot; }

    // Renders into a new folder under the test's root; the run must succeed.
    fs::path Render(const std::string& folder, std::vector<std::string> options = {}) const {
        const fs::path dir = mRoot / folder;
        options.push_back(dir.string());
        options.insert(options.begin(), "render");
        const Outcome outcome = Run(options);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        // Not a terminal: no progress line, nothing at all on stderr.
        EXPECT_EQ(outcome.err, "");
        return dir;
    }
};

// How far two renders of a steady tone may drift apart: within a request the
// angle grows by steps of 2π rounded to single precision, about 1.7e-7 radians
// a cycle too far, and each request starts afresh from its exact phase. Below
// 1e-6 at -12 dBFS for requests of up to about a thousand samples at 48 kHz.
inline double SteadyToneDriftBound(double amplitude, double hz, double rate,
                                   int64_t longestRequest) {
    constexpr double kAngleErrorPerCycle = 6.2831854820251465 - 6.283185307179586;
    const double cycles = static_cast<double>(longestRequest) * hz / rate;
    return amplitude * kAngleErrorPerCycle * cycles + 6e-8;  // and the float rounding
}

// Renders the clip in requests of 1, 37, 1024 and 16384 samples and compares
// each file with the 1024 one: the same length, channels and mask, the same
// silences, and samples within the drift of the longest request. Answers the
// silences of the 1024 one.
inline std::vector<bool> ExpectBlockSizesAgree(const HostProgram& program,
                                               const std::vector<std::string>& clip,
                                               double amplitude) {
    std::vector<std::string> options = clip;
    options.push_back("--block-size=1024");
    const fs::path reference = program.Render("1024", options) / "audio.wav";
    const WavFacts facts = ProbeWav(reference);
    const std::vector<float> expected = WavSamples(reference, program.Root());
    const std::vector<bool> silences = Silences(expected, std::stoul(facts.channels));
    for (const int64_t blockSize : {1, 37, 16384}) {
        options.back() = "--block-size=" + std::to_string(blockSize);
        const fs::path file = program.Render(std::to_string(blockSize), options) / "audio.wav";
        EXPECT_EQ(ProbeWav(file).channelMask, facts.channelMask) << blockSize;
        const std::vector<float> samples = WavSamples(file, program.Root());
        EXPECT_EQ(samples.size(), expected.size()) << blockSize;
        if (samples.size() != expected.size()) continue;
        EXPECT_EQ(Silences(samples, std::stoul(facts.channels)), silences) << blockSize;
        float worst = 0.0f;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            worst = std::max(worst, std::fabs(samples[i] - expected[i]));
        }
        EXPECT_LE(worst, SteadyToneDriftBound(amplitude, 1000.0, 48000.0,
                                              std::max<int64_t>(blockSize, 1024)))
            << blockSize;
    }
    return silences;
}

// A bad request: its arguments before the output folder, the exit code and a
// part of the message.
struct BadRequest {
    std::vector<std::string> options;
    int exitCode;
    std::string messagePart;
};

inline void ExpectRefusal(const HostProgram& program, const BadRequest& request) {
    const fs::path& root = program.Root();
    std::vector<std::string> arguments = request.options;
    arguments.insert(arguments.begin(), "render");
    arguments.push_back((root / "new" / "clip").string());
    const Outcome outcome = program.Run(arguments);
    EXPECT_EQ(outcome.exitCode, request.exitCode);
    EXPECT_EQ(outcome.err.rfind("barsandtone: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(request.messagePart), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(root / "new"));
}

// How long a run that must end soon may take before it counts as hung.
inline constexpr unsigned kHangSeconds = 20;

// Starts the program as a child of this test, so that the test knows its
// process: `beforeStart` runs in the child, under the program's process id,
// just before the program starts. A run still going after kHangSeconds ends
// by SIGALRM.
inline pid_t StartProgram(const fs::path& root, const std::vector<std::string>& arguments,
                          const std::function<void()>& beforeStart = {}) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (beforeStart) beforeStart();
    const std::string self = std::to_string(getpid());
    dup2(open((root / ("stdout-" + self)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open((root / ("stderr-" + self)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    std::vector<char*> argv{const_cast<char*>(BARSANDTONE_PROGRAM)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    alarm(kHangSeconds);
    execv(BARSANDTONE_PROGRAM, argv.data());
    _exit(127);
}

// Waits for a started program to end; a signal that ended it is told in `err`.
inline Outcome FinishProgram(const fs::path& root, pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    const fs::path out = root / ("stdout-" + std::to_string(pid));
    const fs::path err = root / ("stderr-" + std::to_string(pid));
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    if (WIFSIGNALED(status))
        outcome.err += "[ended by signal " + std::to_string(WTERMSIG(status)) + "]";
    fs::remove(out);
    fs::remove(err);
    return outcome;
}

}  // namespace hosttests
