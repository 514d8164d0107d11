// The run sequence once the log is open: extraction, period summary, sort,
// merge, pav.dat and the report.
#pragma once

#include "log/open_log.h"

// Runs every step on the open log, closes it, and returns the exit status.
int run_sequence(OpenedLog log);
