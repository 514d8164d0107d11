// The words and numbers of an exported row; see export_row.h.
#include "export/export_row.h"

#include "common/month_names.h"
#include "common/result_type.h"
#include "export/time_text.h"

namespace {

constexpr ResultType kConnect = 1;

}  // namespace

std::int64_t clock_seconds(const Stamp& clock) {
  return std::int64_t{clock.hour} * 3600 + std::int64_t{clock.minute} * 60 + clock.second;
}

bool row_seconds(const CallRecord& record, std::int64_t& seconds) {
  // A Connect group's start clock holds its summed connect time.
  if (record.result == kConnect) seconds = clock_seconds(record.start);
  else if (record.result != 0) seconds = record.duration;
  return record.result != 0;
}

ExportRow export_row(const CallRecord& record) {
  ExportRow row;
  row.address = std::to_string(record.zone) + ":" + std::to_string(record.net) + "/" +
                std::to_string(record.node);
  row.month = month_names[record.start.month];
  row.outcome = result_names[record.result];
  row.has_time = row_seconds(record, row.seconds);
  if (row.has_time) row.time = time_text(row.seconds);
  return row;
}
