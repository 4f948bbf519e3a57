// The walk over a module's resource notes, fed any run of bytes: it never reads
// outside the run, and what it finds lies inside the run.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzChecks.h"
#include "FuzzInput.h"
#include "kelcore/ResourceNotes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in({data, size});
    // The first bytes name what to look for, the rest is the run of notes.
    const auto typeLength = in.Read<uint8_t>() % 16;
    const auto nameLength = in.Read<uint8_t>() % 48;
    const auto type = in.Bytes(typeLength);
    const auto name = in.Bytes(nameLength);
    const auto notes = in.Bytes(size);
    const std::string_view run(reinterpret_cast<const char*>(notes.data()), notes.size());
    const std::string_view found = kelcore::resources::FindResourceInNotes(
        run, {reinterpret_cast<const char*>(type.data()), type.size()},
        {reinterpret_cast<const char*>(name.data()), name.size()});
    if (found.data() != nullptr) {
        fuzz::Require(
            found.data() >= run.data() && found.data() + found.size() <= run.data() + run.size(),
            "a found resource lies inside the run");
    }
    return 0;
}
