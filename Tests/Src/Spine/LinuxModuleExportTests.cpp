// The module file exports xImportEntry and nothing else: its dynamic symbol
// table, read with binutils' nm, holds no other defined symbol.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HostKit/ModuleLibrary.h"

namespace {

std::vector<std::string> DefinedDynamicSymbols(const std::string& file) {
    const std::string command = "nm -D --defined-only '" + file + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::string> names;
    if (!pipe) return names;
    char line[1024];
    while (fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream fields(line);
        std::string address, kind, name;
        if (fields >> address >> kind >> name) names.push_back(name);
    }
    return names;
}

TEST(ModuleExports, OnlyTheEntryPointIsExported) {
    const auto symbols = DefinedDynamicSymbols(barsandtone::hostkit::DefaultModuleFile().string());
    EXPECT_EQ(symbols, std::vector<std::string>{"xImportEntry"});
}

}  // namespace
