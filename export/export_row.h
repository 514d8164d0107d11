// One exported row: a pav.dat record in the words and numbers of the report.
#pragma once

#include <cstdint>
#include <string>

#include "calls/call_record.h"

struct ExportRow {
  std::string address;   // "zone:net/node", as the report prints it
  std::string month;     // "Jan" to "Dec", "???"
  std::string outcome;   // the result name
  bool has_time = false; // false for result 0: no time in the report
  std::int64_t seconds = 0;  // the report's Time column as seconds
  std::string time;      // the report's Time column as its text
};

// The row of a checked record (result 0 to 7, month 0 to 12).
ExportRow export_row(const CallRecord& record);
