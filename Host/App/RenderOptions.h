#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "App/ClipOptions.h"
#include "Base/Timecode.h"
#include "Media/WavWriter.h"

namespace barsandtone::app {

// `render DIR`: the clip's options and what the host asks of the module for
// its files. A command of the command line (CommandLine.h).
struct RenderOptions : ClipOptions {
    static constexpr std::string_view kName = "render";
    static constexpr std::string_view kSynopsis = "render [OPTIONS] DIR";
    static constexpr std::string_view kSummary =
        "render a clip into DIR: audio.wav, frame.png and waveform.png";
    static constexpr bool kWritesFiles = true;
    static std::string Usage();

    std::filesystem::path outputDir;
    std::optional<double> durationSeconds;  // empty: the clip's own duration
    uint32_t blockSize = 1024;
    int32_t waveformWidth = 1920;
    int32_t waveformHeight = 480;
    // How the WAV file stores the audio.
    media::SampleFormat sampleFormat = media::SampleFormat::kFloat32;
    std::optional<uint32_t> channelMask;  // empty: the layout's own
    // --timecode at --rate: the start of the audio, for the broadcast
    // extension's time reference. Empty: no broadcast extension.
    std::optional<Timecode> startTimecode;

    void Register(CLI::App& command);
    // surplus: the operands after DIR. Raises UsageError.
    void Finish(std::span<const std::string> surplus);

  private:
    std::optional<std::string> mTimecodeText;
    const VideoFrameRate* mFrameRate = nullptr;  // --rate; empty: 25
    bool mNonDrop = false;
};

}  // namespace barsandtone::app
