// Writing lines to the report file.
#include "report/report_file.h"

void write_report_line(OutputFile& report, const char* text) {
  write_output(report, "   ", 3);
  write_output_text(report, text);
}
