// Any bytes as a plug-in property list: the host kit's reader either raises
// its own error or gives properties that, written back, are exactly the
// bytes it read. The string readers of a property raise or answer, nothing
// else, and nothing is read outside the bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "FuzzChecks.h"
#include "HostKit/PropertyList.h"

namespace {

template <class T>
void AppendLittleEndian(std::vector<char>& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

std::vector<char> Written(const barsandtone::hostkit::PropertyList& list) {
    std::vector<char> out;
    AppendLittleEndian(out, list.formatWord);
    AppendLittleEndian(out, list.version);
    AppendLittleEndian(out, static_cast<uint32_t>(list.properties.size()));
    for (const barsandtone::hostkit::Property& property : list.properties) {
        AppendLittleEndian(out, property.vendor);
        AppendLittleEndian(out, property.key);
        AppendLittleEndian(out, property.identifier);
        AppendLittleEndian(out, static_cast<uint32_t>(property.data.size()));
        out.insert(out.end(), property.data.begin(), property.data.end());
    }
    return out;
}

template <class Read>
void ReadOrRaise(Read read) {
    try {
        read();
    } catch (const barsandtone::hostkit::PropertyListError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    barsandtone::hostkit::PropertyList list;
    try {
        list = barsandtone::hostkit::ParsePropertyList(bytes);
    } catch (const barsandtone::hostkit::PropertyListError&) {
        return 0;
    }
    const std::vector<char> written = Written(list);
    fuzz::Require(
        written.size() == size && std::equal(written.begin(), written.end(), bytes.begin()),
        "a list read is exactly the bytes it came from");
    for (const barsandtone::hostkit::Property& property : list.properties) {
        fuzz::Require(property.data.size() % 4 == 0, "every data length is a multiple of 4");
        ReadOrRaise([&] { barsandtone::hostkit::LengthPrefixedString(property); });
        ReadOrRaise([&] { barsandtone::hostkit::TerminatedString(property); });
    }
    ReadOrRaise([&] { barsandtone::hostkit::DescribeModule(list); });
    return 0;
}
