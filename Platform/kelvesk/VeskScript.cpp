/*
 * Reads layout script text into a Layout tree in one pass. The lexer cuts the text into tokens and
 * tracks line and column; the parser holds one token of lookahead and descends recursively through
 * blocks, widgets and attributes. Neither knows which widgets or attributes exist, so names and
 * value kinds are recorded for a later stage to judge. The first fault ends the reading with a
 * ScriptError, and no partial tree is returned.
 */
#include "kelvesk/VeskScript.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace kelvesk::script {
namespace {

// A fresh token is of kind kEnd, which is how the lexer reports the end of the text. The number is
// filled in for kNumber alone.
struct Token {
    enum class Kind { kWord, kString, kNumber, kPunctuation, kEnd };
    Kind kind = Kind::kEnd;
    std::string text;
    double number = 0.0;
    SourcePosition position;
};

// Compares against ASCII ranges instead of using the C library's character tests, so the result
// does not depend on the locale.
bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsNameChar(char c) {
    return IsNameStart(c) || IsDigit(c);
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsPunctuation(char c) {
    return c == '(' || c == ')' || c == '{' || c == '}' || c == ',' || c == ':' || c == ';';
}

// Visible ASCII is shown in quotes and anything else as hex, so a control character or part of a
// multibyte character does not garble the message: a tab byte would read "byte 0x09".
std::string DescribeCharacter(char c) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and print
    // with extra hex digits.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7F) return std::string("'") + c + "'";
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02X", byte);
    return text;
}

// Works on a view of the text without copying it, so the text must stay alive while the lexer is
// in use. Tokens own their text.
class Lexer {
  public:
    explicit Lexer(std::string_view text) : mText(text) {}

    // Chooses the reader from the first character alone. Once the end is reached, further calls
    // keep returning kEnd.
    Token Next() {
        SkipSpace();
        Token token;
        token.position = mPosition;
        if (AtEnd()) return token;
        const char c = Peek();
        if (IsNameStart(c)) return ReadWord(token);
        if (IsDigit(c) || c == '-') return ReadNumber(token);
        if (c == '\'') return ReadString(token);
        if (IsPunctuation(c)) {
            Advance();
            token.kind = Token::Kind::kPunctuation;
            token.text = std::string(1, c);
            return token;
        }
        throw ScriptError(mPosition, "unexpected " + DescribeCharacter(c));
    }

  private:
    bool AtEnd() const { return mOffset >= mText.size(); }
    char Peek() const { return mText[mOffset]; }

    // Must not be called at the end. A line feed starts a new line and a carriage return takes no
    // column, so CR LF counts as one line break.
    void Advance() {
        if (mText[mOffset] == '\n') {
            ++mPosition.line;
            mPosition.column = 1;
        } else if (mText[mOffset] != '\r') {
            ++mPosition.column;
        }
        ++mOffset;
    }

    void SkipSpace() {
        while (!AtEnd() && IsSpace(Peek())) Advance();
    }

    Token& ReadWord(Token& token) {
        const std::size_t start = mOffset;
        while (!AtEnd() && IsNameChar(Peek())) Advance();
        token.kind = Token::Kind::kWord;
        token.text = std::string(mText.substr(start, mOffset - start));
        return token;
    }

    void ReadDigits() {
        while (!AtEnd() && IsDigit(Peek())) Advance();
    }

    // Accepts an optional minus, digits, and a fraction with digits on both sides of the point. So
    // -12.5 is read, while 5. fails for want of a digit.
    Token& ReadNumber(Token& token) {
        const std::size_t start = mOffset;
        if (Peek() == '-') Advance();
        if (AtEnd() || !IsDigit(Peek()))
            throw ScriptError(token.position, "'-' must begin a number");
        ReadDigits();
        if (!AtEnd() && Peek() == '.') {
            Advance();
            if (AtEnd() || !IsDigit(Peek())) {
                throw ScriptError(mPosition, "expected a digit after the decimal point");
            }
            ReadDigits();
        }
        // Stops a number from running into a name: 12px fails at the p instead of becoming 12
        // followed by a word, and 1e5 fails at the e.
        if (!AtEnd() && IsNameChar(Peek())) {
            throw ScriptError(mPosition,
                              "unexpected " + DescribeCharacter(Peek()) + " in a number");
        }
        token.kind = Token::Kind::kNumber;
        token.text = std::string(mText.substr(start, mOffset - start));
        // from_chars ignores the locale, so the point is the decimal separator everywhere.
        const auto [end, error] =
            std::from_chars(token.text.data(), token.text.data() + token.text.size(), token.number);
        if (error != std::errc() || !std::isfinite(token.number)) {
            throw ScriptError(token.position, "the number " + token.text + " is out of range");
        }
        return token;
    }

    // The content is taken literally, with no escape sequences, so a quoted text cannot contain a
    // single quote. An unclosed text is reported at its opening quote.
    Token& ReadString(Token& token) {
        Advance();
        const std::size_t start = mOffset;
        while (!AtEnd() && Peek() != '\'') {
            if (Peek() == '\r' || Peek() == '\n') break;
            Advance();
        }
        if (AtEnd() || Peek() != '\'') {
            throw ScriptError(token.position, "the quoted text is not closed on its line");
        }
        token.kind = Token::Kind::kString;
        token.text = std::string(mText.substr(start, mOffset - start));
        Advance();
        return token;
    }

    std::string_view mText;
    std::size_t mOffset = 0;
    SourcePosition mPosition;
};

std::string Describe(const Token& token) {
    switch (token.kind) {
        case Token::Kind::kWord: return "'" + token.text + "'";
        case Token::Kind::kString: return "quoted text";
        case Token::Kind::kNumber: return "the number " + token.text;
        case Token::Kind::kPunctuation: return "'" + token.text + "'";
        case Token::Kind::kEnd: return "the end of the script";
    }
    return "?";
}

// mToken is the next token not yet consumed, and each parse method leaves it just past what it has
// read. The constructor already reads the first token, so it can throw.
class Parser {
  public:
    explicit Parser(std::string_view text) : mLexer(text) { mToken = mLexer.Next(); }

    Layout ParseScript() {
        Layout layout;
        // Any word is accepted first and compared afterwards, since the lexer has no keywords.
        const Token keyword = ExpectWord("'layout'");
        if (keyword.text != "layout") Fail(keyword, "'layout'");
        layout.name = ExpectWord("the layout's name").text;
        ParseBlock(layout.widgets, 1);
        if (mToken.kind != Token::Kind::kEnd) Fail(mToken, "the end of the script");
        return layout;
    }

  private:
    [[noreturn]] static void Fail(const Token& found, const std::string& expected) {
        throw ScriptError(found.position, "expected " + expected + " but found " + Describe(found));
    }

    // Returns the current token and reads the one after it, so a lexical error surfaces while the
    // token before it is being taken.
    Token Take() { return std::exchange(mToken, mLexer.Next()); }

    bool At(char punctuation) const {
        return mToken.kind == Token::Kind::kPunctuation && mToken.text[0] == punctuation;
    }

    Token ExpectWord(const std::string& what) {
        if (mToken.kind != Token::Kind::kWord) Fail(mToken, what);
        return Take();
    }

    void Expect(char punctuation) {
        if (!At(punctuation)) Fail(mToken, std::string("'") + punctuation + "'");
        Take();
    }

    // The layout's own block is level 1 and a widget's block is one deeper than the widget. Level
    // 64 is accepted and level 65 refused, which bounds the recursion between this method and
    // ParseWidget.
    void ParseBlock(std::vector<Widget>& widgets, int depth) {
        if (depth > kMaxNesting) {
            throw ScriptError(mToken.position,
                              "blocks nest deeper than " + std::to_string(kMaxNesting) + " levels");
        }
        Expect('{');
        while (!At('}')) {
            // Without this test an unclosed block would be reported as a missing widget instead of
            // a missing brace.
            if (mToken.kind == Token::Kind::kEnd) Fail(mToken, "'}'");
            widgets.push_back(ParseWidget(depth));
        }
        Take();
    }

    Widget ParseWidget(int depth) {
        Widget widget;
        widget.position = mToken.position;
        Token name = ExpectWord("a widget");
        if (name.text == "view") {
            widget.isView = true;
            name = ExpectWord("the view's widget");
        }
        widget.name = name.text;
        Expect('(');
        // The list may be empty, but a comma must be followed by another attribute, so (spacing:
        // 4,) fails at the closing parenthesis.
        if (!At(')')) {
            widget.attributes.push_back(ParseAttribute());
            while (At(',')) {
                Take();
                widget.attributes.push_back(ParseAttribute());
            }
        }
        Expect(')');
        if (At('{')) {
            // Recorded separately from the children so that an empty block can be told from a
            // semicolon.
            widget.hasBlock = true;
            ParseBlock(widget.children, depth + 1);
        } else if (At(';')) {
            Take();
        } else {
            Fail(mToken, "'{' or ';'");
        }
        return widget;
    }

    Attribute ParseAttribute() {
        Attribute attribute;
        attribute.position = mToken.position;
        attribute.name = ExpectWord("an attribute name").text;
        Expect(':');
        // The token is taken before its kind is checked; the copy keeps the position for the error
        // if it turns out to be punctuation or the end.
        const Token value = Take();
        attribute.value.position = value.position;
        attribute.value.text = value.text;
        attribute.value.number = value.number;
        switch (value.kind) {
            case Token::Kind::kString: attribute.value.kind = Value::Kind::kString; break;
            case Token::Kind::kNumber: attribute.value.kind = Value::Kind::kNumber; break;
            case Token::Kind::kWord: attribute.value.kind = Value::Kind::kWord; break;
            default: Fail(value, "a value");
        }
        return attribute;
    }

    Lexer mLexer;
    Token mToken;
};

std::string Where(SourcePosition position) {
    return "layout script line " + std::to_string(position.line) + ", column " +
           std::to_string(position.column) + ": ";
}

}  // namespace

ScriptError::ScriptError(SourcePosition position, const std::string& reason)
    : Exception(Where(position) + reason), mPosition(position) {}
ScriptError::~ScriptError() = default;

// The tree holds copies of all names and values, so the text may be released once this returns.
Layout ParseLayout(std::string_view text) {
    return Parser(text).ParseScript();
}

}  // namespace kelvesk::script
