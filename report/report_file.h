// The open report file and the writing of its lines.
#pragma once

#include "common/output_file.h"

// The report being written; open between open_report_file and
// close_report_file.
extern OutputFile report_file;

// Creates or replaces the named report; false after printing the error line.
bool open_report_file(const char* name);

// Closes the report; false when any write to it failed (already printed).
bool close_report_file();

// Writes three spaces and the text, which brings its own line end.
void write_report_line(const char* text);

// Writes the first n texts, each with write_report_line.
void write_lines(const char* const* texts, int n);
