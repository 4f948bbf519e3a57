/*
 * Saves a picture of the module's settings dialog as a PNG file. The settings record is made
 * first, since the dialog is opened on it, and the output is staged only once the picture exists,
 * so a module failure leaves no file behind.
 */
#include "App/DialogCommand.h"

#include <cstdio>

#include "App/ExitStatus.h"
#include "Base/HostErrors.h"
#include "Clip/ClipSettings.h"
#include "Clip/ModuleFile.h"
#include "Clip/WindowedDialog.h"
#include "HostKit/Importer.h"
#include "Media/PngWriter.h"
#include "Media/StagedOutputs.h"

namespace barsandtone::app {

int RunDialog(const DialogOptions& options) {
    const hostkit::Importer importer(clip::ModuleFileToLoad(options.moduleFile));
    // The empty choices keep CreateClipSettings from opening a dialog itself; the record holds
    // defaults plus the channel layout.
    const clip::ClipSettings settings =
        clip::CreateClipSettings(importer, options.sampleRate, options.channelCount, {});
    if (!settings.editedByModule) {
        throw HostError(
            "the module offers no settings (it answers EditSettings with \"unsupported\"), so it "
            "has no dialog to draw");
    }
    const RgbImage picture =
        clip::PictureOfDialog(importer, settings.record, options.showQtMessages);

    const std::filesystem::path& file = options.screenshotFile;
    // A bare name such as "tone.png" has no parent path, so the current folder stands in.
    media::StagedOutputs outputs(file.has_parent_path() ? file.parent_path() : ".",
                                 media::StagedOutputs::Staging::kUnnamed,
                                 media::StagedOutputs::MissingFolder::kRefuse);
    media::WritePng(outputs.Stage(file.filename().string()), picture);
    outputs.Commit();
    std::printf("Drew the module's settings dialog (%d x %d) into %s\n",
                static_cast<int>(picture.Width()), static_cast<int>(picture.Height()),
                file.c_str());
    return kExitSuccess;
}

}  // namespace barsandtone::app
