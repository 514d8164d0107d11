// The lines of the report, as bytes into its sink.
#include "report/report_file.h"

void write_report_line(ByteSink& report, const char* text) {
  report.append("   ");
  report.append(text);
}
