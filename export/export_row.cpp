// The report's Time column of an exported row; see export_row.h.
#include "export/export_row.h"

#include "calls/clock.h"
#include "common/result_type.h"

bool row_seconds(const CallRecord& record, std::int64_t& seconds) {
  // A Connect group's start clock holds its summed connect time.
  if (record.result == kConnect) {
    seconds = clock_seconds(record.start);
  } else if (record.result != 0) {
    seconds = record.duration;
  }
  return record.result != 0;
}
