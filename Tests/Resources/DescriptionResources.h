#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

using namespace std::string_literals;

// The property list "PIPL" 16000, byte for byte: header, then nine properties
// (vendor "7ZQK" stored reversed, key reversed, identifier 0, length, data).
inline const std::string kPropertyListBytes =
    "\x01\x00" "\0\0\0\0" "\x09\0\0\0"s
    + "KQZ7" "dnik" "\0\0\0\0" "\x04\0\0\0" "TPMI"s
    + "KQZ7" "eman" "\0\0\0\0" "\x34\0\0\0"
      "\x32" "$$$/Sorvane/Importers/Talvek/Name=HD Bars and Tone" "\0"s
    + "KQZ7" "ANMe" "\0\0\0\0" "\x18\0\0\0" "\x15" "PLOV HD Bars and Tone" "\0\0"s
    + "KQZ7" "gtac" "\0\0\0\0" "\x0c\0\0\0" "\x08" "Importer" "\0\0\0"s
    + "KQZ7" "68xw" "\0\0\0\0" "\x0c\0\0\0" "xFilter" "\0\0\0\0\0"s
    + "KQZ7" "4668" "\0\0\0\0" "\x0c\0\0\0" "xFilter" "\0\0\0\0\0"s
    + "KQZ7" "RVPe" "\0\0\0\0" "\x04\0\0\0" "\x02\x00\x01\x00"s
    + "KQZ7" "RVSe" "\0\0\0\0" "\x04\0\0\0" "\x03\x00\x00\x00"s
    + "KQZ7" "REVe" "\0\0\0\0" "\x04\0\0\0" "\x00\x00\x30\x00"s;

// The registration records "TYPE" 1000 and "IMPT" 1000.
inline const std::string kTypeBytes = "\0\0" "TPMI"s;
inline const std::string kImporterBytes = "\0\0\x52\x42"s;

inline std::string FileText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string Text(const std::vector<char>& bytes) {
    return {bytes.begin(), bytes.end()};
}

}  // namespace testsupport
