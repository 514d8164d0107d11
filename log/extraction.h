// Call-attempt extraction: the state machine that turns the log's tagged lines
// into call records.
#pragma once

#include <cstdint>

#include "calls/call_record.h"
#include "common/result_type.h"
#include "log/log_file.h"

// Attempts of the last extraction that found the call table full.
extern long long calls_not_counted;

// Reads the log to its end and appends every outbound call attempt to the call
// table. Returns the number of records, or 0 after a read error.
std::int16_t extract_calls(LogFile& log);

// The outcome a message begins with, in either case; 0 when it names none.
ResultType result_type_of(const char* message);

// Applies a line of an attempt whose outcome is known: "Session With ...
// Time: h:m:s" sets the clock of start, "No Dial Tone" sets the outcome.
void note_session_line(CallRecord& record, const char* message);
