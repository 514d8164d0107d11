// The words and numbers of an exported row; see export_row.h.
#include "export/export_row.h"

#include <cstddef>

#include "calls/clock.h"
#include "common/month_names.h"
#include "common/result_type.h"

namespace {

// The report's time cell shows the first eight characters of a time text.
constexpr std::size_t kTimeCellWidth = 8;

std::int64_t clock_seconds(const Stamp& clock) {
  return std::int64_t{clock.hour} * 3600 + std::int64_t{clock.minute} * 60 + clock.second;
}

}  // namespace

ExportRow export_row(const CallRecord& record) {
  ExportRow row;
  row.address = std::to_string(record.zone) + ":" + std::to_string(record.net) + "/" +
                std::to_string(record.node);
  row.month = month_names[record.start.month];
  row.outcome = result_names[record.result];
  char text[kTimeTextSize];
  if (record.result == kConnect) {
    // A Connect group's start clock holds its summed connect time.
    row.has_time = true;
    row.seconds = clock_seconds(record.start);
    row.time = std::string(format_clock(record.start, text)).substr(0, kTimeCellWidth);
  } else if (record.result != 0) {
    row.has_time = true;
    row.seconds = record.duration;
    row.time = std::string(format_seconds(record.duration, text)).substr(0, kTimeCellWidth);
  }
  return row;
}
