/*
 * Turns the slate's two command-line sources, a single KEY=VALUE argument and a JSON file of
 * strings, into key and value pairs for the slate picture. Both refuse bad input with a UsageError
 * before a field is returned.
 */
#include "App/SlateFields.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "App/OptionValues.h"
#include "Base/HostErrors.h"

namespace barsandtone::app {

// The first '=' splits the text, so "TITLE=a=b" gives key TITLE with value "a=b". "KEY=" gives an
// empty value, while "=x" is refused.
media::SlateField ParseSlateField(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        throw UsageError("--slate-field needs KEY=VALUE, not " + Quoted(text));
    }
    // The slate lays its text out as UTF-8; JSON's writer checks that it is.
    try {
        // Only the exception matters here: dump() throws type_error on invalid UTF-8, and its text
        // is dropped.
        static_cast<void>(nlohmann::json(std::string(text)).dump());
    } catch (const nlohmann::json::type_error&) {
        throw UsageError("a --slate-field is not UTF-8 text");
    }
    return {std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
}

std::vector<media::SlateField> ReadSlateFile(const std::filesystem::path& file) {
    const std::string name = "--slate " + file.string();
    std::ifstream in(file);
    if (!in) throw UsageError(name + ": cannot read the file");
    // ordered_json keeps the members in the order the file gives them.
    nlohmann::ordered_json object;
    try {
        object = nlohmann::ordered_json::parse(in);
    } catch (const nlohmann::json::exception& error) {
        throw UsageError(name + " is not JSON: " + error.what());
    }
    if (!object.is_object()) throw UsageError(name + " must hold a JSON object of strings");
    std::vector<media::SlateField> fields;
    // The parser has already refused strings that are not UTF-8. An empty object gives an empty
    // list, and a key may hold '=' here.
    for (const auto& [key, value] : object.items()) {
        if (!value.is_string()) {
            throw UsageError(name + ": the value of " + Quoted(key) + " is not a string");
        }
        if (key.empty()) throw UsageError(name + " has a field without a name");
        fields.push_back({key, value.get<std::string>()});
    }
    return fields;
}

}  // namespace barsandtone::app
