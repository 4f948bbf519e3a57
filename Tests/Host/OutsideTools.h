#pragma once

// Running the outside readers (sox, sndfile-info, ffprobe, ffmpeg) that the
// host's files are checked with, and the program itself.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace hosttests {

// The text in single quotes for the shell.
inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted.push_back(c);
        }
    }
    quoted.push_back('\'');
    return quoted;
}

// The standard output of a shell command that must succeed.
inline std::string ToolOutput(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string output;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return output;
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How a program run ended and what it printed.
struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `program` with the arguments; its output passes through files in
// `scratch`, which are removed again.
inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::filesystem::path& scratch) {
    std::string command = ShellQuoted(program);
    for (const std::string& argument : arguments) command.append(" ").append(ShellQuoted(argument));
    const std::filesystem::path out = scratch / "stdout.txt";
    const std::filesystem::path err = scratch / "stderr.txt";
    command.append(" >").append(ShellQuoted(out.string()));
    command.append(" 2>").append(ShellQuoted(err.string()));
    const int status = std::system(command.c_str());
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return outcome;
}

// Runs a shell command in `folder`, its output kept. Its output passes
// through files of the call's own there, so that threads may run commands
// in one folder at once.
inline Outcome Shell(const std::string& command, const std::filesystem::path& folder) {
    static std::atomic<int> calls = 0;
    const std::string call = std::to_string(calls++);
    const std::filesystem::path out = folder / (".stdout" + call);
    const std::filesystem::path err = folder / (".stderr" + call);
    const std::string line = "cd " + ShellQuoted(folder.string()) + " && { " + command + "; } >" +
                             ShellQuoted(out.string()) + " 2>" + ShellQuoted(err.string());
    const int status = std::system(line.c_str());
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return outcome;
}

inline std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// What ffprobe tells of one stream (`stream` as "v:0" or "a:0") of a file:
// each entry of `entries` ("stream=codec_name,profile:stream_tags=timecode")
// by its name, tags as "TAG:name".
inline std::map<std::string, std::string> ProbeStream(const std::string& file,
                                                      const std::string& stream,
                                                      const std::string& entries) {
    std::istringstream lines(ToolOutput("ffprobe -v error -select_streams " + stream +
                                        " -show_entries " + ShellQuoted(entries) +
                                        " -of default=noprint_wrappers=1 " + ShellQuoted(file)));
    std::map<std::string, std::string> facts;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) facts[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return facts;
}

// The timecode among the facts of ProbeStream when its entries held
// "stream_tags=timecode:format_tags=timecode": a stream tag (QuickTime) or a
// format tag (MXF, and Matroska in capitals).
inline std::string TimecodeTag(const std::map<std::string, std::string>& facts) {
    for (const char* key : {"TAG:timecode", "TAG:TIMECODE"}) {
        if (const auto found = facts.find(key); found != facts.end()) return found->second;
    }
    return "";
}

// The first video stream decoded by ffmpeg as raw yuv422p10le frames, or the
// first audio stream as interleaved s32le samples.
inline std::string DecodedVideo(const std::string& file) {
    return ToolOutput("ffmpeg -v error -i " + ShellQuoted(file) +
                      " -map 0:v:0 -f rawvideo -pix_fmt yuv422p10le -");
}
inline std::string DecodedAudio(const std::string& file) {
    return ToolOutput("ffmpeg -v error -i " + ShellQuoted(file) + " -map 0:a:0 -f s32le -");
}

}  // namespace hosttests
