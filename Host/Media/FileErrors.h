#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "Base/HostErrors.h"
#include "Media/MediaError.h"

namespace barsandtone::media {

// Runs `work` on a file; what it raises as `Failure` (by default a media
// library's failure) is reported as "cannot VERB FILE: the library's
// message", the one way the commands name the file a library failed on.
// Interruptions pass through as they are.
template <class Failure = MediaError, class Work>
decltype(auto) AboutFile(const std::filesystem::path& file, std::string_view verb, Work&& work) {
    try {
        return std::forward<Work>(work)();
    } catch (const Interrupted&) {
        throw;
    } catch (const Failure& failure) {
        throw HostError("cannot " + std::string(verb) + " " + file.string() + ": " +
                        failure.what());
    }
}

}  // namespace barsandtone::media
