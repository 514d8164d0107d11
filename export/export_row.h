// What an exported row holds: its columns, in order, and the Time column of
// a record, in seconds.
#pragma once

#include <cstdint>
#include <string>

#include "calls/call_record.h"

// The seconds of the report's Time column for a checked record: for Connect
// those of the stored clock (hour * 3600 + minute * 60 + second, the summed
// connect time), for results 2 to 7 the duration. False for result 0, which
// has no time.
bool row_seconds(const CallRecord& record, std::int64_t& seconds);

// The columns of a row, in the order of every format: the CSV header names
// them, the JSON objects hold them. date (ISO, empty or null for an
// unknown date) is only in rows read from a history; JSON adds the record's
// stored fields before file. The node's columns (node_columns.h) follow.
inline constexpr const char* kRowColumns[] = {
    "address", "zone", "net", "node", "month", "day", "outcome",
    "result", "count", "seconds", "time", "date", "file",
};
inline constexpr const char* kDateColumn = "date";

// The CSV header of the columns, date among them when dated, then the
// node's columns, with its line end.
std::string row_header(bool dated);
