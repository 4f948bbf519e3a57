#include "App/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "App/OptionValues.h"
#include "Base/HostErrors.h"
#include "Base/Suggestions.h"

namespace barsandtone::app {
namespace {

template <class T>
concept IsCommand = requires {
    T::kName;
};

template <class T, class Visit>
void VisitIfCommand(Visit& visit) {
    if constexpr (IsCommand<T>) visit(std::type_identity<T>{});
}

template <class Visit, class... T>
void VisitAlternatives(Visit& visit, const std::variant<T...>*) {
    (VisitIfCommand<T>(visit), ...);
}

// Calls visit(std::type_identity<T>{}) for each command T of the table, in order.
template <class Visit>
void ForEachCommand(Visit&& visit) {
    VisitAlternatives(visit, static_cast<const Command*>(nullptr));
}

// One object of each alternative, for the subcommands to bind their options to.
template <class>
struct EveryAlternative;
template <class... T>
struct EveryAlternative<std::variant<T...>> {
    using type = std::tuple<T...>;
};

[[noreturn]] void Fail(const std::string& message) {
    throw UsageError(message);
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    ForEachCommand([&]<class T>(std::type_identity<T>) { names.emplace_back(T::kName); });
    return names;
}

bool IsCommandName(std::string_view text) {
    const std::vector<std::string> names = CommandNames();
    return std::find(names.begin(), names.end(), text) != names.end();
}

[[noreturn]] void FailUnknownCommand(std::string_view name) {
    Fail("unknown command " + Quoted(name) + DidYouMean(name, CommandNames()));
}

bool IsHelpFlag(std::string_view argument) {
    return argument == "-h" || argument == "--help";
}

bool LooksLikeOption(std::string_view argument) {
    return argument.size() > 1 && argument.front() == '-';
}

// "-h" or "--help" anywhere (before "--") asks for the text of the command
// named before it, whatever else the line holds.
std::optional<HelpRequest> HelpAsked(std::span<const std::string_view> arguments) {
    std::string command;
    for (const std::string_view argument : arguments) {
        if (argument == "--") break;
        if (IsHelpFlag(argument)) return HelpRequest{command};
        if (command.empty() && IsCommandName(argument)) command = argument;
    }
    return std::nullopt;
}

// The long option names of a command as they are typed, for suggestions.
std::vector<std::string> OptionNames(const CLI::App& command) {
    std::vector<std::string> names = {"--help"};
    for (const CLI::Option* option : command.get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    }
    return names;
}

[[noreturn]] void FailUnknownOption(std::string_view argument, const CLI::App& command,
                                    std::string_view commandName) {
    const std::string_view name = argument.substr(0, argument.find('='));
    std::string message = "unknown option " + Quoted(name);
    if (!commandName.empty()) message += " for " + std::string(commandName);
    Fail(message + DidYouMean(name, OptionNames(command)));
}

// The operands that no option or operand of the command took; the first
// unknown option is refused. After "--" every word is an operand.
std::vector<std::string> Surplus(const CLI::App& command, std::string_view commandName) {
    std::vector<std::string> operands;
    bool onlyOperands = false;
    for (const std::string& argument : command.remaining()) {
        if (!onlyOperands && argument == "--") {
            onlyOperands = true;
        } else if (!onlyOperands && LooksLikeOption(argument)) {
            FailUnknownOption(argument, command, commandName);
        } else {
            operands.push_back(argument);
        }
    }
    return operands;
}

// CLI11's own refusals, in the words of this program's others.
[[noreturn]] void FailParse(const CLI::ParseError& error) {
    const std::string text = error.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        Fail(text.substr(0, text.find(':')) + " needs a value");
    }
    Fail(text);
}

std::string ProgramUsage() {
    std::string text =
        "Usage: barsandtone COMMAND [OPTIONS]\n"
        "       barsandtone --version\n"
        "\n"
        "A command-line host for the HD Bars and Tone importer module.\n"
        "\n"
        "Commands:\n";
    constexpr std::size_t kColumn = 23;
    ForEachCommand([&]<class T>(std::type_identity<T>) {
        std::string line = "  " + std::string(T::kSynopsis);
        line.resize(std::max(line.size() + 1, kColumn + 2), ' ');
        text += line + std::string(T::kSummary) + "\n";
    });
    text +=
        "\n"
        "Options:\n"
        "  --version              show the program's version and the module file's\n"
        "  -h, --help             show this text\n"
        "\n"
        "Run \"barsandtone help COMMAND\" for the options of a command.\n"
        "Exit status: 0 done, 1 the module or the file system failed, 2 bad command line,\n"
        "3 verify found problems, 128 + N ended by signal N: 130 SIGINT, 143 SIGTERM,\n"
        "129 SIGHUP, 141 SIGPIPE.\n";
    return text;
}

}  // namespace

std::string HelpRequest::Usage() {
    return R"TEXT(Usage: barsandtone help [COMMAND]

Shows the program's usage, or the options of COMMAND as "barsandtone COMMAND
--help" does.
)TEXT";
}

void HelpRequest::Register(CLI::App& app) {
    AddValueOption(app, "COMMAND", [this](std::string_view v) { command = v; });
}

void HelpRequest::Finish(std::span<const std::string> surplus) const {
    if (!surplus.empty()) Fail("help takes one command");
    if (!command.empty() && !IsCommandName(command)) FailUnknownCommand(command);
}

Command ParseCommandLine(std::span<const std::string_view> arguments) {
    if (arguments.empty()) Fail("no command given");
    if (std::optional<HelpRequest> help = HelpAsked(arguments)) return *help;

    CLI::App program;
    // Help and extras are this program's own, to word them as its other refusals.
    program.set_help_flag();
    program.allow_extras();
    // One command a line: later words are its operands, even a folder named "info".
    program.require_subcommand(0, 1);
    bool version = false;
    program.add_flag("--version", version);

    typename EveryAlternative<Command>::type commands;
    ForEachCommand([&]<class T>(std::type_identity<T>) {
        CLI::App* subcommand = program.add_subcommand(std::string(T::kName));
        subcommand->set_help_flag();
        subcommand->allow_extras();
        std::get<T>(commands).Register(*subcommand);
    });

    // CLI11 takes a vector of arguments in reverse order (it pops them off
    // the back as it parses), as its own parse(argc, argv) builds it.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        program.parse(reversed);
    } catch (const CLI::ParseError& error) {
        FailParse(error);
    }

    for (const std::string& argument : program.remaining()) {
        if (LooksLikeOption(argument)) FailUnknownOption(argument, program, "");
        FailUnknownCommand(argument);
    }
    if (version) return VersionRequest{};
    std::optional<Command> chosen;
    ForEachCommand([&]<class T>(std::type_identity<T>) {
        CLI::App* subcommand = program.get_subcommand(std::string(T::kName));
        if (subcommand->parsed() == 0) return;
        T& options = std::get<T>(commands);
        options.Finish(Surplus(*subcommand, T::kName));
        chosen = options;
    });
    if (!chosen) Fail("no command given");
    return *chosen;
}

std::string UsageText(std::string_view command) {
    std::string text = ProgramUsage();
    ForEachCommand([&]<class T>(std::type_identity<T>) {
        if (T::kName == command) text = T::Usage();
    });
    return text;
}

}  // namespace barsandtone::app
