// Writing the lines of the report file.
#pragma once

#include "platform/output_file.h"

// Writes three spaces and the text, which brings its own line end.
void write_report_line(OutputFile& report, const char* text);
