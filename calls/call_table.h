// The call table: every attempt found in the log, in log order until sorted.
#pragma once

#include <cstdint>
#include <vector>

#include "calls/call_record.h"

// The most records the table holds: the largest signed 16-bit count.
inline constexpr std::int16_t kCallTableLimit = 32767;

// The attempts in one block of memory; its length is the record count that
// the extraction returns, which travels beside it.
using CallTable = std::vector<CallRecord>;

// Stores the record as number n of the table, which holds n records, with its
// duration worked out and count 0, and returns n + 1. When the table is full
// it stores nothing and returns n.
std::int16_t append_call(CallTable& table, CallRecord record, std::int16_t n);

// Seconds from the clock of start to that of end, an end before the start
// being taken to lie on the next day.
std::int32_t call_duration(const Stamp& start, const Stamp& end);
