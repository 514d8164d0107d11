// What an exported row takes from the report: the Time column of a record,
// in seconds.
#pragma once

#include <cstdint>

#include "calls/call_record.h"

// The seconds of the report's Time column for a checked record: for Connect
// those of the stored clock (hour * 3600 + minute * 60 + second, the summed
// connect time), for results 2 to 7 the duration. False for result 0, which
// has no time.
bool row_seconds(const CallRecord& record, std::int64_t& seconds);
