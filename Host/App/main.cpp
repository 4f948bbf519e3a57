// barsandtone: a command-line host for the HD Bars and Tone importer module.
// It loads the module file and drives it through xImportEntry as a host does.

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "App/CommandLine.h"
#include "App/DialogCommand.h"
#include "App/ExitStatus.h"
#include "App/InfoCommand.h"
#include "App/LeaderCommand.h"
#include "App/ProgramVersion.h"
#include "App/RenderCommand.h"
#include "App/VerifyCommand.h"
#include "Base/HostErrors.h"
#include "Base/Interruption.h"
#include "Media/LibraryMessages.h"

namespace {

using namespace barsandtone;
using namespace barsandtone::app;

template <class... Case>
struct Dispatch : Case... {
    using Case::operator()...;
};

// One case a command; each answers the exit status.
int Run(const Command& command) {
    return std::visit(Dispatch{
                          [](const VersionRequest&) { return PrintVersions(); },
                          [](const HelpRequest& help) {
                              std::fputs(UsageText(help.command).c_str(), stdout);
                              return int{kExitSuccess};
                          },
                          [](const InfoOptions& options) { return RunInfo(options); },
                          [](const RenderOptions& options) { return RunRender(options); },
                          [](const LeaderOptions& options) { return RunLeader(options); },
                          [](const DialogOptions& options) { return RunDialog(options); },
                          [](const VerifyOptions& options) { return RunVerify(options); },
                      },
                      command);
}

// "interrupted", and for a command that writes files that none was written.
std::string InterruptionText(const std::optional<Command>& command) {
    const bool writes = command && std::visit(
                                       []<class T>(const T&) {
                                           if constexpr (requires { T::kWritesFiles; }) {
                                               return T::kWritesFiles;
                                           }
                                           return false;
                                       },
                                       *command);
    return writes ? "interrupted; no file was written" : "interrupted";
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
    std::optional<Command> command;
    try {
        CatchInterruptions();
        // Here, once, for every command: FFmpeg's libraries would print notes
        // and warnings on stderr, where this program reports its own errors.
        media::ShowLibraryErrorsOnly();
        command = ParseCommandLine(arguments);
        return Run(*command);
    } catch (const UsageError& error) {
        Report(error.what(), kExitBadUsage);
        std::fputs("Run \"barsandtone help\" for usage.\n", stderr);
        return kExitBadUsage;
    } catch (const Interrupted& interruption) {
        return Report(InterruptionText(command).c_str(),
                      ExitStatusForSignal(interruption.Signal()));
    } catch (const std::exception& error) {
        return Report(error.what(), kExitFailure);
    } catch (...) {
        return Report("the module raised an exception that carries no text", kExitFailure);
    }
}
