// Formatting records piece by piece; see record_formatter.h.
#include "export/record_formatter.h"

#include <utility>

#include "export/csv_format.h"
#include "export/html_format.h"
#include "export/json_format.h"

RecordFormatter::RecordFormatter(ExportFormat format, std::vector<std::string> sources)
    : format_(format), sources_(std::move(sources)) {}

void RecordFormatter::begin(std::string& out) {
  if (format_ == ExportFormat::kCsv) out += csv_header();
  if (format_ == ExportFormat::kJson) out += '[';
}

void RecordFormatter::add(const CallRecord& record, std::string& out) {
  switch (format_) {
    case ExportFormat::kCsv:
      append_csv_row(out, record);
      break;
    case ExportFormat::kJson:
      out += records_ == 0 ? "\n" : ",\n";
      append_json_object(out, record);
      break;
    case ExportFormat::kHtml:
      sums_.add(record);
      break;
  }
  ++records_;
}

void RecordFormatter::finish(std::string& out) {
  if (format_ == ExportFormat::kJson) out += records_ == 0 ? "]\n" : "\n]\n";
  if (format_ == ExportFormat::kHtml) out += format_html(sums_, sources_);
}

std::string format_records(const std::vector<CallRecord>& records, ExportFormat format,
                           std::string_view source) {
  RecordFormatter formatter(format, {std::string(source)});
  std::string text;
  formatter.begin(text);
  for (const CallRecord& record : records) formatter.add(record, text);
  formatter.finish(text);
  return text;
}
