// How many threads read the log: PAV_THREADS, or the processors the program
// may run on.
#pragma once

#include "log/record_stream.h"
#include "platform/process.h"  // usable_processors

// The thread count that a PAV_THREADS value asks for: a decimal integer from
// 1; 0 when the value is missing or is no such integer.
unsigned threads_asked_for(const char* value);

// The read options for this run: PAV_THREADS threads when it is set to an
// integer from 1, else one for each usable processor.
ReadOptions read_options_from_environment();
