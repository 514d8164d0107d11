// Writing lines to the report file.
#include "report/report_file.h"

OutputFile report_file;

bool open_report_file(const char* name) {
  // Binary mode: the report's CR LF line ends are written by the program.
  report_file = open_output(name);
  return output_open(report_file);
}

bool close_report_file() { return close_output(report_file); }

void write_report_line(const char* text) {
  write_output(report_file, "   ", 3);
  write_output_text(report_file, text);
}

void write_lines(const char* const* texts, int n) {
  for (int i = 0; i < n; ++i) write_report_line(texts[i]);
}
