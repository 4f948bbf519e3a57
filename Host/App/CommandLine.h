#pragma once

// The program's command line, parsed with CLI11: "barsandtone COMMAND
// [OPTIONS] OPERANDS", "barsandtone --version", "barsandtone help [COMMAND]".
//
// Each command is a struct of its options (RenderOptions.h is the model) that
// also tells the command line about itself:
//   kName, kSynopsis, kSummary   its name, its line in the program's usage
//   Usage()                      its --help text, its lists of choices
//                                made from the tables that hold them
//   kWritesFiles                 whether an interruption leaves files unwritten
//   Register(CLI::App&)          adds its options and operands to its CLI11
//                                subcommand, each bound to a member (use
//                                AddValueOption for options with a value and
//                                operands, CLI11's add_flag for flags, and
//                                AddClipOptions for the clip and dialog
//                                options that render has)
//   Finish(surplus)              checks what needs several options at once
//                                and the operands left over; raises UsageError
// Adding a command takes:
//   1. its options file, FooOptions.{h,cpp}, and its command file
//      FooCommand.{h,cpp} with int RunFoo(const FooOptions&), which answers
//      the exit status;
//   2. one line in the command table below (and its #include);
//   3. one case in main's dispatch.
// The command line does the rest for every command alike: "help foo" and
// "foo --help", unknown options with a suggestion, missing values.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "App/DialogOptions.h"
#include "App/InfoOptions.h"
#include "App/LeaderOptions.h"
#include "App/RenderOptions.h"
#include "App/VerifyOptions.h"

namespace CLI {
class App;
}

namespace barsandtone::app {

// `help [COMMAND]`, "-h" or "--help": the program's usage ("") or a command's.
struct HelpRequest {
    static constexpr std::string_view kName = "help";
    static constexpr std::string_view kSynopsis = "help [COMMAND]";
    static constexpr std::string_view kSummary = "show this text, or the text of a command";
    static constexpr bool kWritesFiles = false;
    static std::string Usage();

    std::string command;

    void Register(CLI::App& command);
    void Finish(std::span<const std::string> surplus) const;
};

// `--version`: the program's version and the module file's.
struct VersionRequest {};

// The command table: what the command line can ask for, the commands in the
// order the program's usage lists them.
// clang-format off
using Command = std::variant<
    VersionRequest,
    InfoOptions,
    RenderOptions,
    LeaderOptions,
    DialogOptions,
    VerifyOptions,
    HelpRequest>;
// clang-format on

// Parses the arguments after the program name. Raises UsageError for unknown
// commands or options, missing or malformed values and values out of range.
Command ParseCommandLine(std::span<const std::string_view> arguments);

// The --help text of a command; the program's own for "".
std::string UsageText(std::string_view command);

}  // namespace barsandtone::app
