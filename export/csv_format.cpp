// CSV of pav.dat; see csv_format.h.
#include "export/csv_format.h"

#include "common/month_names.h"
#include "common/result_type.h"
#include "export/export_row.h"
#include "export/node_columns.h"
#include "export/text_append.h"

std::string csv_header(bool dated) { return row_header(dated); }

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void append_csv_row(std::string& csv, const CallRecord& record, std::string_view file,
                    const std::optional<std::string_view>& date, const NodeEntry* entry) {
  // No field of a record can hold a comma, a quote or a line end.
  append_address(csv, record.zone, record.net, record.node);
  for (const std::int16_t number : {record.zone, record.net, record.node}) {
    csv += ',';
    append_number(csv, number);
  }
  csv += ',';
  csv += month_names[record.start.month];
  csv += ',';
  append_number(csv, record.start.day);
  csv += ',';
  csv += result_name(record.result);
  csv += ',';
  append_number(csv, record.result);
  csv += ',';
  append_number(csv, record.count);
  csv += ',';
  std::int64_t seconds = 0;
  const bool has_time = row_seconds(record, seconds);
  if (has_time) append_number(csv, seconds);
  csv += ',';
  if (has_time) append_time_text(csv, seconds);
  csv += ',';
  if (date) {
    csv += *date;
    csv += ',';
  }
  csv += file;
  append_csv_node_fields(csv, entry);
  csv += "\r\n";
}
