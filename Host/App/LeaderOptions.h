#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "App/ClipOptions.h"
#include "App/RasterNames.h"
#include "Base/Timecode.h"

namespace barsandtone::app {

// `leader FILE`: the clip's options and the leader's container, codec, rate,
// sections and timecode. A command of the command line (CommandLine.h). An
// empty pixel format here means: by raster, ycbcr8 for 720x486 and 720x576
// (the SD bars), ycbcr32f for the rest.
struct LeaderOptions : ClipOptions {
    static constexpr std::string_view kName = "leader";
    static constexpr std::string_view kSynopsis = "leader [OPTIONS] FILE";
    static constexpr std::string_view kSummary =
        "write a leader video: bars and tone, black, a slate, a countdown";
    static constexpr bool kWritesFiles = true;
    static std::string Usage();

    LeaderOptions();

    std::filesystem::path file;  // its extension picks the container
    std::string codec;           // empty: the container's default
    VideoFrameRate rate = VideoFrameRateNamed("25");
    // Per kind of section (leader::SectionKinds, in its order), its length in
    // the default list.
    std::vector<double> sectionSeconds;
    bool lengthShorthandGiven = false;           // --bars-seconds or --black-seconds
    std::string sections;                        // --sections; empty: the default list
    std::optional<std::string> timecode;         // of the first frame
    std::string programmeStart = "01:00:00:00";  // ';' at drop-frame rates
    bool programmeStartGiven = false;
    bool nonDrop = false;
    bool interlaced = false;
    std::optional<bool> topFieldFirst;  // none: by raster (bottom first for 720x486)
    std::string aspect;                 // empty: 4:3 for SD, square pixels for the rest
    bool planOnly = false;              // --plan: print the timeline, write nothing
    // The slate's fields: those of --slate FILE.json, then each --slate-field.
    std::filesystem::path slateFile;
    std::vector<std::string> slateFieldTexts;  // KEY=VALUE
    bool slateNoTechnical = false;
    std::optional<std::string> programmeDuration;  // HH:MM:SS:FF, on the slate
    std::optional<bool> monoTracks;  // one sound stream a channel; none: the container's way
    std::string tracks;              // --tracks GROUP[,GROUP...]; empty: one group, --channels
    // --frame-size by a raster's name: it sets the rate and the scan too,
    // unless --rate or --scan are given, which must then agree with it.
    const RasterName* raster = nullptr;
    bool rateGiven = false;
    bool scanGiven = false;

    void Register(CLI::App& command);
    // surplus: the operands after FILE. Raises UsageError.
    void Finish(std::span<const std::string> surplus) const;
};

}  // namespace barsandtone::app
