// barsandtone: a minimal host for the bars-and-tone importer. For now it only
// describes the default clip; rendering files comes with the full host.

#include <cstdio>
#include <exception>

#include "HostKit/Importer.h"

int main() {
    try {
        const hostkit::Importer importer;
        ClipInfoRecord clip = importer.DescribeClip(nullptr, 48000.0f);
        const ToneSettings copy = *clip.privateSettings;
        std::printf("HD Bars and Tone: %d channels at %.0f Hz, %lld samples\n",
                    static_cast<int>(clip.audioChannelCount), static_cast<double>(copy.sampleRate),
                    static_cast<long long>(clip.audioDuration));
        importer.ReleaseSettingsCopy(clip.privateSettings);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "barsandtone: %s\n", error.what());
        return 1;
    }
}
