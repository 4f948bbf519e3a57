#pragma once

#include <string>

namespace barsandtone::app {

// What the leader writes, codec by codec, from the format tables: the
// containers that carry it, those that carry it interlaced, and its rasters.
// As the help lays it out (OptionHelp), and as a Markdown table for the README.
std::string LeaderFormatHelp();
std::string LeaderFormatMarkdown();

}  // namespace barsandtone::app
