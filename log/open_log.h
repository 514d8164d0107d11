// Opening the log: its stream of line records, and the stamp of its first
// tagged line, which opening consumes.
#pragma once

#include <memory>

#include "common/stamp.h"
#include "log/line_stream.h"
#include "log/log_file.h"

struct OpenedLog {
  std::unique_ptr<LineStream> lines;  // nullptr when the log could not be opened
  Stamp first_stamp{};                // all zero when the log has no tagged line
};

// Opens the log and consumes its first tagged line for its stamp. Prints
// "Error %d opening %s: %s" and returns no lines when it cannot be opened;
// prints the read error when the first read fails.
OpenedLog open_log(const char* name, ReadOptions options = {}, ReadFault fault = {});

// Prints "fgets error (%d): %s" for the read error that ended the lines.
void print_read_error(const LineStream& lines);

// Prints "fgets error (%d): %s" for a read that failed with the errno.
void print_read_failure(int error_number);
