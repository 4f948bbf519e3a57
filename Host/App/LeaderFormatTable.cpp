/*
 * Builds one row of text for each video codec from the codec and container tables, then lays the
 * same rows out in two ways, as option help and as a Markdown table. Both layouts go through
 * CodecRows, so they can differ in form but not in content. Rows keep the order of the codec
 * table, and nothing is kept between calls.
 */
#include "App/LeaderFormatTable.h"

#include <vector>

#include "App/HelpText.h"
#include "Media/LeaderFormats.h"

namespace barsandtone::app {
namespace {

struct CodecRow {
    std::string name;
    std::string description;  // with its depth
    std::string containers;   // ".mov, .mxf"
    std::string interlacedIn;
    std::string rasters;
};

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

std::vector<CodecRow> CodecRows() {
    std::vector<CodecRow> rows;
    for (const media::VideoCodecFormat& codec : media::VideoCodecFormats()) {
        std::vector<std::string> containers, interlaced, rasters;
        for (const media::ContainerFormat& container : media::ContainerFormats()) {
            // The container table says which codecs a container carries, so the relation is turned
            // round here: each codec collects its containers. The interlaced list is filled only
            // after this test, so it cannot name a container missing from the first list.
            if (!media::Carries(container, codec.codec)) continue;
            containers.emplace_back(container.extension);
            for (const media::VideoCodec other : container.interlacedCodecs) {
                if (other == codec.codec) interlaced.emplace_back(container.extension);
            }
        }
        for (const media::DefinedRaster& raster : codec.rasters) rasters.emplace_back(raster.name);
        // Shown only when the codec defines no rasters of its own. A minimum of 2x2 goes unsaid;
        // one of 256x120 would read "any, from 256x120".
        const std::string any = codec.minWidth > 2 || codec.minHeight > 2
                                    ? "any, from " + std::to_string(codec.minWidth) + "x" +
                                          std::to_string(codec.minHeight)
                                    : std::string("any");
        rows.push_back({std::string(codec.name),
                        std::string(codec.description) + ", " + std::to_string(codec.bitDepth) +
                            "-bit" +
                            (codec.bitDepth < 10 ? " (the 10-bit codes rounded to 8 bits)" : ""),
                        Joined(containers), interlaced.empty() ? "none" : Joined(interlaced),
                        rasters.empty() ? any : Joined(rasters)});
    }
    return rows;
}

}  // namespace

std::string LeaderFormatHelp() {
    std::string text;
    for (const CodecRow& row : CodecRows()) {
        text +=
            OptionHelp(row.name, row.description + "; in " + row.containers + "; interlaced in " +
                                     row.interlacedIn + "; rasters: " + row.rasters);
    }
    return text;
}

std::string LeaderFormatMarkdown() {
    std::string text =
        "| `--codec` | video | containers | interlaced in | rasters |\n"
        "|---|---|---|---|---|\n";
    for (const CodecRow& row : CodecRows()) {
        text += "| `" + row.name + "` | " + row.description + " | " + row.containers + " | " +
                row.interlacedIn + " | " + row.rasters + " |\n";
    }
    return text;
}

}  // namespace barsandtone::app
