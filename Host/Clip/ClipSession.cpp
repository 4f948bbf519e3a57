/*
 * Builds the chain from loaded module to clip source in member order, since each initializer uses
 * members before it, then checks the described clip.
 */
#include "Clip/ClipSession.h"

#include "Clip/ModuleFile.h"

namespace barsandtone::clip {

ClipSession::ClipSession(const ClipRequest& request, const DialogChoices& choices)
    : mImporter(ModuleFileToLoad(request.moduleFile)),
      mSettings(CreateClipSettings(mImporter, request.sampleRate, request.channelCount, choices)),
      mClip(mImporter, mSettings.record),
      mSource(mImporter, mClip) {
    RequireClipAsAsked(mClip, request.sampleRate, request.channelCount);
}

}  // namespace barsandtone::clip
