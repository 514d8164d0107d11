// The log line reader: opens the log, passes over untagged lines and splits
// each tagged line into a LogLine.
#pragma once

#include <memory>
#include <string_view>

#include "common/stamp.h"
#include "log/log_file.h"
#include "log/log_line.h"

// The open log, and the stamp of its first tagged line, which opening consumed.
struct OpenedLog {
  std::unique_ptr<LogFile> file;  // nullptr when the log could not be opened
  Stamp first_stamp{};            // all zero when the log has no tagged line
};

// Opens the log and consumes its first tagged line for its stamp. Prints
// "Error %d opening %s: %s" and returns no file when it cannot be opened.
OpenedLog open_log(const char* name);

// Reads on to the next tagged line and parses it into line. False, with line
// untouched, at the end of the log or after a read error (which it prints).
bool read_tagged_line(LogFile& log, LogLine& line);

// True once a read has run into the end of the log.
bool log_reached_end(const LogFile& log);

// True once a read of the log has failed.
bool log_read_failed(const LogFile& log);

// Splits one tagged line piece into line, every field of it. A zero byte ends
// the text for everything but the mark.
void parse_log_line(std::string_view piece, LogLine& line);

// The general split of parse_log_line, by tokens, for a piece of any shape:
// mark, stamp and message, not the address.
void parse_general_line(std::string_view piece, LogLine& line);

// The index 0 to 12 of a month abbreviation in month_names, in either case;
// 12 when it names no month.
int month_index(std::string_view token);
