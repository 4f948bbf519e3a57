/*
 * Opens a recording through libsndfile or, failing that, libavformat, after ruling out paths that
 * cannot hold one. Failures are raised as HostError with the file's name in front.
 */
#include "RecordingFile.h"

#include <system_error>

#include "HostErrors.h"

namespace barsandtone {

std::unique_ptr<RecordingFile> RecordingFile::Open(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (error) throw HostError("cannot read " + name + ": " + error.message());
    if (std::filesystem::is_directory(status))
        throw HostError("cannot read " + name + ": it is a folder");
    // Size is asked of regular files only, so a pipe is not taken for empty. If file_size fails it
    // returns the largest value, not 0, and the openers below meet the problem.
    if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(file, error) == 0) {
        throw HostError("cannot read " + name + ": the file is empty");
    }
    try {
        std::unique_ptr<RecordingFile> recording = OpenWithSndfile(file);
        // Null means the format is unknown, so the next library is tried; an exception ends the
        // search.
        if (!recording) recording = OpenWithAvformat(file);
        if (!recording) throw HostError("neither libsndfile nor libavformat knows its format");
        const lineup::StreamFormat format = recording->Format();
        if (format.channelCount < 1) throw HostError("its audio has no channels");
        return recording;
    } catch (const HostError& failure) {
        throw HostError("cannot read " + name + ": " + failure.what());
    }
}

}  // namespace barsandtone
