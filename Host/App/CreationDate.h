#pragma once

#include <cstdint>

namespace barsandtone::app {

// When a written file says it was made: now, or SOURCE_DATE_EPOCH when that is
// set (the reproducible-builds convention: the same inputs then make the same
// bytes).
struct CreationDate {
    int64_t secondsSinceEpoch;
    bool reproducible;  // SOURCE_DATE_EPOCH was set
};

// Raises UsageError when SOURCE_DATE_EPOCH is set but is not a whole number
// of seconds from 0 to the year 9999.
CreationDate FileCreationDate();

}  // namespace barsandtone::app
