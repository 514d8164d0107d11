// One exported row: a pav.dat record in the words and numbers of the report.
#pragma once

#include <cstdint>
#include <string>

#include "calls/call_record.h"

struct ExportRow {
  std::string address;   // "zone:net/node", as the report prints it
  const char* month;     // "Jan" to "Dec", "???"
  const char* outcome;   // the result name
  bool has_time = false; // false for result 0: no time in the report
  std::int64_t seconds = 0;  // the report's Time column as seconds
  std::string time;      // the text of seconds, hours without bound
};

// The row of a checked record (result 0 to 7, month 0 to 12). For Connect the
// seconds are those of the stored clock (hour * 3600 + minute * 60 + second,
// the summed connect time); for results 2 to 7 they are the duration.
ExportRow export_row(const CallRecord& record);

// The seconds of a stored clock: hour * 3600 + minute * 60 + second.
std::int64_t clock_seconds(const Stamp& clock);

// The seconds of the report's Time column for the record, in seconds; false
// for result 0, which has no time.
bool row_seconds(const CallRecord& record, std::int64_t& seconds);
