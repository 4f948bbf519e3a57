#include "Lineup/Picture/Flash.h"

#include <cmath>

#include "Base/Median.h"

namespace barsandtone::lineup {

double MeanLuma(const CodePicture& picture) {
    double sum = 0.0;
    for (const uint16_t code : picture.y) sum += code;
    return picture.y.empty() ? 0.0 : sum / static_cast<double>(picture.y.size());
}

std::optional<std::size_t> FindFlash(std::span<const double> meanLumas, int bits) {
    if (meanLumas.size() < 3) return std::nullopt;
    const double median = UpperMedian({meanLumas.begin(), meanLumas.end()});
    const double range = std::ldexp(1.0, bits);
    std::optional<std::size_t> flash;
    for (std::size_t i = 0; i < meanLumas.size(); ++i) {
        if (meanLumas[i] - median < 0.25 * range) continue;
        // Its neighbours are held to it, not to the median: the countdown
        // before a sync frame is brighter than the black after it.
        const bool single =
            (i == 0 || meanLumas[i] - meanLumas[i - 1] >= 0.25 * range) &&
            (i + 1 == meanLumas.size() || meanLumas[i] - meanLumas[i + 1] >= 0.25 * range);
        if (!single || flash) return std::nullopt;
        flash = i;
    }
    return flash;
}

}  // namespace barsandtone::lineup
