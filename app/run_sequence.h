// The run sequence once the log is open: extraction, period summary, sort,
// merge, pav.dat and the report.
#pragma once

#include "common/stamp.h"
#include "log/log_file.h"

// Runs every step on the open log, whose first tagged line had first_stamp,
// closes it, and returns the exit status.
int run_sequence(LogFile& log, Stamp first_stamp);
