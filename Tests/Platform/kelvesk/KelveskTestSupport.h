#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "kelvesk/VeskScript.h"

// The dialog layout that the module carries, as its bytes.
inline std::string TheLayoutScript() {
    std::ifstream file(LAYOUT_SCRIPT, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A script that must fail, where, and a part of the reason given.
struct ScriptFault {
    const char* script;
    int line, column;
    const char* reason;
};

// read(script) must raise a ScriptError at the fault's place whose text
// begins with that place and holds the reason.
inline void ExpectScriptFault(const std::string& script, const ScriptFault& fault,
                              const std::function<void(const std::string&)>& read) {
    SCOPED_TRACE(script);
    try {
        read(script);
        ADD_FAILURE() << "no error";
    } catch (const kelvesk::script::ScriptError& error) {
        EXPECT_EQ(error.Line(), fault.line);
        EXPECT_EQ(error.Column(), fault.column);
        const std::string what = error.what();
        const std::string where = "layout script line " + std::to_string(fault.line) + ", column " +
                                  std::to_string(fault.column) + ": ";
        EXPECT_EQ(what.substr(0, where.size()), where) << what;
        EXPECT_NE(what.find(fault.reason), std::string::npos) << what;
    }
}
