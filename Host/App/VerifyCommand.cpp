/*
 * Runs one check from options to exit status: RequestOf copies the options into a request, Verify
 * does the reading and judging, and RunVerify prints the result as text or JSON. Errors raised by
 * Verify pass straight through, so no report is printed for them. The verdict is returned only
 * once the report has been flushed without an error.
 */
#include "App/VerifyCommand.h"

#include <cstdio>
#include <optional>

#include "App/ExitStatus.h"
#include "App/ProgressLine.h"
#include "App/VerifyPictureReport.h"
#include "App/VerifyReport.h"
#include "Base/HostErrors.h"
#include "Base/Interruption.h"
#include "Verify/Verification.h"

namespace barsandtone::app {
namespace {

verify::VerifyRequest RequestOf(const VerifyOptions& options) {
    verify::VerifyRequest request;
    request.file = options.file;
    request.tracks = options.tracks;
    request.layout = options.layout;
    request.expect = options.expect;
    request.levelToleranceDb = options.levelToleranceDb;
    request.nominalLevelDbfs = options.nominalLevelDbfs;
    request.picture.tolerance10 = options.pictureToleranceCodes;
    request.picture.syncToleranceMs = options.syncToleranceMs;
    request.picture.programmeStart = options.programmeStart;
    return request;
}

}  // namespace

int RunVerify(const VerifyOptions& options) {
    const std::string name = options.file.string();
    verify::VerifyRequest request = RequestOf(options);
    // Drawn while the sound is read, and cleared once it all is.
    std::optional<ProgressLine> progress(std::in_place, "Checking the recording");
    // Holds progress by reference, so progress has to outlive the Verify call. The line is
    // destroyed at the last step, and the test for an empty optional makes later calls harmless.
    // With 50 of 200 done, the line is given 0.25.
    request.progress = [&progress](int64_t done, int64_t total) {
        if (!progress) return;
        progress->Update(static_cast<double>(done) / static_cast<double>(total));
        if (done >= total) progress.reset();
    };
    const verify::VerifyResult result = verify::Verify(request);
    // Stays as constructed for a recording without a picture; both report formats take it either
    // way.
    ReportAdditions more;
    if (const std::optional<verify::PictureCheck>& picture = result.picture) {
        more.jsonMembers = {{"video", PictureVideoJson(*picture)},
                            {"timecode", PictureTimecodeJson(*picture)},
                            {"sections", PictureSectionsJson(*picture)},
                            {"sync", PictureSyncJson(*picture)}};
        more.text = PictureReportText(*picture);
        more.passed = picture->Passed();
        if (picture->sync) {
            // Sync faults join the listed problems with their times, in addition to the sync
            // member of the JSON.
            for (const verify::Fault& f : picture->sync->faults)
                more.problems.push_back({f.kind, f.detail, f.atSeconds, f.atTimecode});
        }
    }
    const std::string text = options.json
                                 ? VerifyReportJson(result.sound, name, result.streams, more)
                                 : VerifyReportText(result.sound, name, result.streams, more);
    std::fputs(text.c_str(), stdout);
    // A reader that went away before the report reached it (SIGPIPE) is an
    // interruption too.
    std::fflush(stdout);
    // Comes before the ferror test, so that an interruption is not reported as a failed write. The
    // flush above has to precede both, since buffered text may fail only when it is written out.
    StopIfInterrupted();
    if (std::ferror(stdout)) throw HostError("cannot write the report of " + name);
    return result.Passed() ? kExitSuccess : kExitCheckFailed;
}

}  // namespace barsandtone::app
