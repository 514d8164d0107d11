// The report's Time column of an exported row; see export_row.h.
#include "export/export_row.h"

#include "common/result_type.h"

std::int64_t clock_seconds(const Stamp& clock) {
  return std::int64_t{clock.hour} * 3600 + std::int64_t{clock.minute} * 60 + clock.second;
}

bool row_seconds(const CallRecord& record, std::int64_t& seconds) {
  // A Connect group's start clock holds its summed connect time.
  if (record.result == kConnect) {
    seconds = clock_seconds(record.start);
  } else if (record.result != 0) {
    seconds = record.duration;
  }
  return record.result != 0;
}
