// The run sequence once the log is open: extraction, period summary, sort,
// merge, pav.dat and the report.
#pragma once

#include "app/console.h"
#include "attempts/extraction.h"
#include "log/open_log.h"
#include "platform/file_system.h"

// Reads the rest of the log into its calls and tells the console what pav
// tells of it: that log processing begins, a read error that ended it, a
// full table, that it ends, and a log read whole without one tagged line.
ExtractedCalls read_calls(OpenedLog& log, Console& console);

// Runs the steps that follow the reading on the calls read: the period
// summary, sort, merge, pav.dat and the report; returns the exit status.
int write_outputs(ExtractedCalls& calls, FileSystem& files, Console& console);

// Runs every step on the open log, closes it, and returns the exit status.
int run_sequence(OpenedLog log, FileSystem& files, Console& console);
