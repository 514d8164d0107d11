// The lines of the report file, put into a sink.
#pragma once

#include "common/byte_sink.h"

// Puts three spaces and the text, which brings its own line end.
void write_report_line(ByteSink& report, const char* text);
