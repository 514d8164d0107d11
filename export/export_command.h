// The pav-export command line: options, the export of one pav.dat, and the
// exit status (0 done, 1 bad input or output, 2 bad command line).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calls/call_record.h"

enum class ExportFormat { kCsv, kJson, kHtml };

// The text of the records in the format; source names the file in the page.
std::string format_records(const std::vector<CallRecord>& records, ExportFormat format,
                           std::string_view source);

// Runs pav-export on its arguments and returns the exit status.
int run_export(int argc, char** argv);
