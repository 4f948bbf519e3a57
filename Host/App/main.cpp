// barsandtone: a command-line host for the HD Bars and Tone importer module.
// It loads the module file and drives it through xImportEntry as a host does.

#include <cstdio>
#include <exception>
#include <string_view>
#include <variant>
#include <vector>

#include "CommandLine.h"
#include "DialogCommand.h"
#include "HostErrors.h"
#include "InfoCommand.h"
#include "Interruption.h"
#include "LeaderCommand.h"
#include "ProgramVersion.h"
#include "RenderCommand.h"
#include "VerifyCommand.h"

namespace {

using namespace barsandtone;

template <class... Case>
struct Dispatch : Case... {
    using Case::operator()...;
};

// One case a command; answers the exit status.
int Run(const Command& command) {
    int exitCode = kExitSuccess;
    std::visit(
        Dispatch{
            [](const VersionRequest&) { PrintVersions(); },
            [](const HelpRequest& help) { std::fputs(UsageText(help.command).c_str(), stdout); },
            [](const InfoOptions& options) { RunInfo(options); },
            [](const RenderOptions& options) { RunRender(options); },
            [](const LeaderOptions& options) { RunLeader(options); },
            [](const DialogOptions& options) { RunDialog(options); },
            [&](const VerifyOptions& options) { exitCode = RunVerify(options); },
        },
        command);
    return exitCode;
}

int Report(const char* what, int exitCode) {
    std::fflush(stdout);
    std::fprintf(stderr, "barsandtone: %s\n", what);
    return exitCode;
}

}  // namespace

// Everything the module raises arrives here: the module catches nothing on
// its request path, and the host reports the text.
int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    try {
        CatchInterruptions();
        return Run(ParseCommandLine(arguments));
    } catch (const UsageError& error) {
        Report(error.what(), kExitBadUsage);
        std::fputs("Run \"barsandtone help\" for usage.\n", stderr);
        return kExitBadUsage;
    } catch (const Interrupted& interruption) {
        return Report(interruption.what(), ExitCodeForSignal(interruption.Signal()));
    } catch (const std::exception& error) {
        return Report(error.what(), kExitFailure);
    } catch (...) {
        return Report("the module raised an exception that carries no text", kExitFailure);
    }
}
