#include <cstring>

#include "Handlers.h"
#include "ImportSelector.h"

namespace {
// "HDBR", H in the most significant byte: in memory R, B, D, H.
constexpr uint32_t kClipTypeCode = 0x48444252;
}  // namespace

int32_t HandleTypeQuery(intptr_t index, TypeRecord& record) {
    if (index != 0) return status::kBadIndex;
    record.typeCode = kClipTypeCode;
    record.text12[0] = '\0';
    record.text268[0] = '\0';
    std::memset(record.block300, 0, sizeof record.block300);
    return status::kDone;
}
