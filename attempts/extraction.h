// pav's call-attempt extraction: the attempt scan (attempt_scan.h) gathering
// the attempts into the call table.
#pragma once

#include <cstdint>

#include "attempts/attempt_scan.h"
#include "calls/call_record.h"
#include "calls/call_table.h"
#include "common/result_type.h"
#include "common/stamp.h"
#include "log/line_record.h"
#include "log/record_stream.h"
#include "platform/io_error.h"

// What an extraction found in the log.
struct ExtractedCalls {
  CallTable table;            // every attempt stored, in log order
  std::int16_t count = 0;     // records in table; 0 after a read error
  Period period{};            // the stamps of the first and last tagged lines
  long long not_counted = 0;  // attempts that found the table full
  IoResult read_error;        // the read failure that ended the log early
  // The log had a line tagged as the mailer tags its own: false for an
  // empty log, or one another mailer wrote.
  bool saw_tagged_line = false;
};

// Reads the log to its end, its first tagged line for its stamp alone, and
// gathers every outbound call attempt into a table. Prints nothing.
ExtractedCalls extract_calls(RecordStream& lines);
