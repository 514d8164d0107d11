// Folding runs of equal records of the sorted call table into counted groups.
#pragma once

#include <cstdint>

#include "calls/call_record.h"

// Folds every run of records equal in address,
// date of start and result into its first record, the head: the head counts
// its group and sums the connect times (Connect) or the durations (results 2
// to 7). Folded records stay in place with count 0. Returns the group count.
std::int16_t merge_calls(CallRecord* table, std::int16_t n);
