// The report's Time column of an exported row; see export_row.h.
#include "export/export_row.h"

#include <string_view>

#include "calls/clock.h"
#include "common/result_type.h"
#include "export/node_columns.h"

bool row_seconds(const CallRecord& record, std::int64_t& seconds) {
  // A Connect group's start clock holds its summed connect time.
  if (record.result == kConnect) {
    seconds = clock_seconds(record.start);
  } else if (record.result != 0) {
    seconds = record.duration;
  }
  return record.result != 0;
}

std::string row_header(bool dated) {
  std::string header;
  for (const char* column : kRowColumns) {
    if (!dated && std::string_view(column) == kDateColumn) continue;
    if (!header.empty()) header += ',';
    header += column;
  }
  for (const char* column : kNodeColumns) header += std::string(",") + column;
  return header + "\r\n";
}
