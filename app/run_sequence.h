// The run sequence once the log is open: extraction, period summary, sort,
// merge, pav.dat and the report.
#pragma once

#include "log/log_file.h"

// Runs every step on the open log, closes it, and returns the exit status.
int run_sequence(LogFile& log);
