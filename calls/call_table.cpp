// Appending attempts to the call table.
#include "calls/call_table.h"

#include <cassert>

#include "calls/clock.h"

namespace {

// Appends attempts with a duration worked out from the two clocks alone; the dates play no part.
constexpr std::int32_t kSecondsPerDay = 86400;

}  // namespace

std::int32_t call_duration(const Stamp& start, const Stamp& end) {
  const std::int32_t start_seconds = clock_seconds(start);
  std::int32_t end_seconds = clock_seconds(end);
  // From 23:59:50 to 00:00:10 the end becomes 86410, and less 86390 that gives 20 seconds.
  if (start_seconds > end_seconds) end_seconds += kSecondsPerDay;
  return end_seconds - start_seconds;
}

std::int16_t append_call(CallTable& table, CallRecord record, std::int16_t n) {
  assert(table.size() == static_cast<std::size_t>(n));
  // Tested before the push, so n + 1 fits 16 bits.
  if (n >= kCallTableLimit) return n;
  record.duration = call_duration(record.start, record.end);
  record.count = 0;
  table.push_back(record);
  return static_cast<std::int16_t>(n + 1);
}
