#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ORVFoundation/ORVException.h"
#include "PlatformExport.h"

// The layout language of kelvesk, read into a tree. A script is
//
//   layout <name> { <widget>... }
//   widget:    ["view"] <name> ( [<attribute> {, <attribute>}] ) ( { <widget>... } | ; )
//   attribute: <name> : <value>
//   value:     'quoted text' | decimal number (optionally negative, with a fraction)
//              | bare word
//
// with white space (spaces, tabs, CR, LF) anywhere between tokens. Names are
// letters, digits and underscores, not starting with a digit.
namespace kelvesk::script {

// Where a token starts: line and column from 1; a tab is one column.
struct SourcePosition {
    int line = 1;
    int column = 1;
};

struct Value {
    enum class Kind { kString, kNumber, kWord };
    Kind kind = Kind::kWord;
    std::string text;  // the string's content, or the number or word as written
    double number = 0.0;
    SourcePosition position;
};

struct Attribute {
    std::string name;
    Value value;
    SourcePosition position;
};

struct Widget {
    std::string name;
    bool isView = false;
    std::vector<Attribute> attributes;
    bool hasBlock = false;
    std::vector<Widget> children;
    SourcePosition position;
};

struct Layout {
    std::string name;
    std::vector<Widget> widgets;
};

// Blocks nest at most this deep.
inline constexpr int kMaxNesting = 64;

// A script that cannot be read or built, with the place of the fault. what()
// is "layout script line L, column C: <reason>".
class PLATFORM_API ScriptError : public ORV::Exception {
  public:
    ScriptError(SourcePosition position, const std::string& reason);
    ~ScriptError() override;

    int Line() const noexcept { return mPosition.line; }
    int Column() const noexcept { return mPosition.column; }

  private:
    SourcePosition mPosition;
};

// Reads a whole script; a malformed one raises ScriptError. [any thread]
PLATFORM_API Layout ParseLayout(std::string_view text);

}  // namespace kelvesk::script
