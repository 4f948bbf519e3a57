// barsandtone: a command-line host for the HD Bars and Tone importer module.
// It loads the module file and drives it through xImportEntry as a host does.

#include <cstdio>
#include <exception>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "CommandLine.h"
#include "HostErrors.h"
#include "InfoCommand.h"
#include "Interruption.h"
#include "RenderCommand.h"
#include "Usage.h"

namespace {

using namespace barsandtone;

void Run(const Command& command) {
    std::visit(
        [](const auto& request) {
            using Request = std::decay_t<decltype(request)>;
            if constexpr (std::is_same_v<Request, HelpRequest>) {
                std::fputs(UsageText(request.command).data(), stdout);
            } else if constexpr (std::is_same_v<Request, InfoOptions>) {
                RunInfo(request);
            } else {
                RunRender(request);
            }
        },
        command);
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
        Run(ParseCommandLine(arguments));
        return kExitSuccess;
    } catch (const UsageError& error) {
        Report(error.what(), kExitBadUsage);
        std::fputs("Run \"barsandtone help\" for usage.\n", stderr);
        return kExitBadUsage;
    } catch (const std::exception& error) {
        return Report(error.what(), kExitFailure);
    } catch (...) {
        return Report("the module raised an exception that carries no text", kExitFailure);
    }
}
