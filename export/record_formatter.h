// Turns checked records into the text of one export format, piece by piece:
// CSV and JSON as the records come, the page once they have all been summed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calls/call_record.h"
#include "export/summary.h"

enum class ExportFormat { kCsv, kJson, kHtml };

class RecordFormatter {
 public:
  // sources names the input files for the page, as the messages name them.
  RecordFormatter(ExportFormat format, std::vector<std::string> sources);

  // Appends what comes before the first record.
  void begin(std::string& out);
  // Appends the text of one record (nothing yet for the page).
  void add(const CallRecord& record, std::string& out);
  // Appends what comes after the last record: for the page, all of it.
  void finish(std::string& out);

 private:
  ExportFormat format_;
  std::vector<std::string> sources_;
  PageSums sums_;
  std::size_t records_ = 0;
};

// The whole text of the records in the format, read from the file source.
std::string format_records(const std::vector<CallRecord>& records, ExportFormat format,
                           std::string_view source);
