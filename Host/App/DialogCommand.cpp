#include "DialogCommand.h"

#include <cstdio>

#include "ClipSettings.h"
#include "HostErrors.h"
#include "HostKit/Importer.h"
#include "ModuleFile.h"
#include "PngWriter.h"
#include "StagedOutputs.h"
#include "WindowedDialog.h"

namespace barsandtone {

void RunDialog(const DialogOptions& options) {
    const hostkit::Importer importer(ModuleFileToLoad(options.moduleFile));
    const ClipSettings settings =
        CreateClipSettings(importer, options.sampleRate, options.channelCount, {});
    if (!settings.editedByModule) {
        throw HostError(
            "the module offers no settings (it answers EditSettings with \"unsupported\"), so it "
            "has no dialog to draw");
    }
    const RgbImage picture = PictureOfDialog(importer, settings.record, options.showQtMessages);

    const std::filesystem::path& file = options.screenshotFile;
    StagedOutputs outputs(file.has_parent_path() ? file.parent_path() : ".",
                          StagedOutputs::Staging::kUnnamed, StagedOutputs::MissingFolder::kRefuse);
    WritePng(outputs.Stage(file.filename().string()), picture);
    outputs.Commit();
    std::printf("Drew the module's settings dialog (%d x %d) into %s\n",
                static_cast<int>(picture.Width()), static_cast<int>(picture.Height()),
                file.c_str());
}

}  // namespace barsandtone
