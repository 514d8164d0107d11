// CSV of pav.dat; see csv_format.h.
#include "export/csv_format.h"

#include "export/export_row.h"

namespace {

constexpr char kHeader[] = "address,zone,net,node,month,day,outcome,result,count,seconds,time";

}  // namespace

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string format_csv(const std::vector<CallRecord>& records) {
  std::string csv = std::string(kHeader) + "\r\n";
  for (const CallRecord& record : records) {
    const ExportRow row = export_row(record);
    const std::string fields[] = {
        row.address,
        std::to_string(record.zone),
        std::to_string(record.net),
        std::to_string(record.node),
        row.month,
        std::to_string(record.start.day),
        row.outcome,
        std::to_string(record.result),
        std::to_string(record.count),
        row.has_time ? std::to_string(row.seconds) : "",
        row.has_time ? row.time : "",
    };
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      if (i > 0) csv += ',';
      csv += csv_field(fields[i]);
    }
    csv += "\r\n";
  }
  return csv;
}
