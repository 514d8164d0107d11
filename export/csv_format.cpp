// CSV of pav.dat; see csv_format.h.
#include "export/csv_format.h"

#include "export/export_row.h"

std::string_view csv_header() {
  return "address,zone,net,node,month,day,outcome,result,count,seconds,time\r\n";
}

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void append_csv_row(std::string& csv, const CallRecord& record) {
  const ExportRow row = export_row(record);
  // No field of a record can hold a comma, a quote or a line end.
  csv += row.address;
  csv += ',' + std::to_string(record.zone);
  csv += ',' + std::to_string(record.net);
  csv += ',' + std::to_string(record.node);
  csv += ',';
  csv += row.month;
  csv += ',' + std::to_string(record.start.day);
  csv += ',';
  csv += row.outcome;
  csv += ',' + std::to_string(record.result);
  csv += ',' + std::to_string(record.count);
  csv += ',';
  if (row.has_time) csv += std::to_string(row.seconds);
  csv += ',';
  if (row.has_time) csv += row.time;
  csv += "\r\n";
}
