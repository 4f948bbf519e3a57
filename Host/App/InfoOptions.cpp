/*
 * Holds the help text of the command and ties its options to the fields of InfoOptions. Register
 * runs before parsing, the parser then fills the fields, and Finish judges the operands left over.
 */
#include "App/InfoOptions.h"

#include <CLI/CLI.hpp>

#include "App/OptionValues.h"
#include "Base/HostErrors.h"

namespace barsandtone::app {

std::string InfoOptions::Usage() {
    return R"TEXT(Usage: barsandtone info [--verbose] [--module FILE | MODULE]

Reads the module's description resources and prints its display name, match
name, category, kind, the entry point they name and its version fields; then
loads the module, names the entry point it exports and asks it for its clip
type (a four-character code), the pixel formats it offers and the flags it
declares.

  MODULE, --module FILE  the module file (default: the one beside this program)
  --verbose              also the module's raw answers: the status of each
                         request and the flag fields by their record offsets
  -h, --help             show this text
)TEXT";
}

namespace {

[[noreturn]] void FailMoreThanOne() {
    throw UsageError("info takes one module file");
}

}  // namespace

void InfoOptions::Register(CLI::App& command) {
    // The parser keeps a reference to this field, and the handlers below keep `this`, so the
    // object must stay in place until parsing is over.
    command.add_flag("--verbose", verbose);
    // MODULE and --module FILE say the same; only one of them may be given.
    for (const char* name : {"--module", "MODULE"}) {
        AddValueOption(command, name, [this](std::string_view v) {
            // A path already set means that the other spelling, or the same one, came earlier.
            // Both spellings share this one field.
            if (!moduleFile.empty()) FailMoreThanOne();
            moduleFile = v;
        });
    }
}

void InfoOptions::Finish(std::span<const std::string> surplus) const {
    if (!surplus.empty()) FailMoreThanOne();
}

}  // namespace barsandtone::app
