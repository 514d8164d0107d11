// Appending attempts to the call table.
#include "calls/call_table.h"

std::vector<CallRecord> call_table;

namespace {

constexpr std::int32_t kSecondsPerDay = 86400;

std::int32_t clock_seconds(const Stamp& stamp) {
  return std::int32_t{stamp.hour} * 3600 + std::int32_t{stamp.minute} * 60 +
         std::int32_t{stamp.second};
}

}  // namespace

std::int32_t call_duration(const Stamp& start, const Stamp& end) {
  const std::int32_t start_seconds = clock_seconds(start);
  std::int32_t end_seconds = clock_seconds(end);
  if (start_seconds > end_seconds) end_seconds += kSecondsPerDay;
  return end_seconds - start_seconds;
}

std::int16_t append_call(CallRecord record, std::int16_t n) {
  if (n >= kCallTableLimit) return n;
  record.duration = call_duration(record.start, record.end);
  record.count = 0;
  call_table.resize(static_cast<std::size_t>(n));
  call_table.push_back(record);
  return static_cast<std::int16_t>(n + 1);
}
