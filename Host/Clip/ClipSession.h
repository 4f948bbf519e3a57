#pragma once

#include "Clip/Clip.h"
#include "Clip/ClipRequest.h"
#include "Clip/ClipSettings.h"
#include "Clip/ClipSource.h"
#include "HostKit/Importer.h"

namespace barsandtone::clip {

// The module loaded and one clip made with it, as every command that plays a
// clip begins: the settings record made as a host makes it (with the user's
// choices through the dialog), the clip described with it and checked to be
// the one the host asked for, and its source. Raises HostError when the module
// cannot be loaded or refuses a step, UsageError when the dialog does not
// offer a choice. [one thread]
class ClipSession {
  public:
    ClipSession(const ClipRequest& request, const DialogChoices& choices);

    const hostkit::Importer& Importer() const { return mImporter; }
    const ClipSettings& Settings() const { return mSettings; }
    const Clip& TheClip() const { return mClip; }
    ClipSource& Source() { return mSource; }

  private:
    hostkit::Importer mImporter;
    ClipSettings mSettings;
    Clip mClip;
    ClipSource mSource;
};

}  // namespace barsandtone::clip
