// JSON of pav.dat; see json_format.h.
#include "export/json_format.h"

#include <cstdio>

#include "export/export_row.h"

namespace {

std::string stamp_object(const Stamp& stamp) {
  return "{\"month\": " + std::to_string(stamp.month) + ", \"day\": " +
         std::to_string(stamp.day) + ", \"hour\": " + std::to_string(stamp.hour) +
         ", \"minute\": " + std::to_string(stamp.minute) + ", \"second\": " +
         std::to_string(stamp.second) + "}";
}

std::string record_object(const CallRecord& record) {
  const ExportRow row = export_row(record);
  std::string object = "  {";
  object += "\"address\": " + json_string(row.address);
  object += ", \"zone\": " + std::to_string(record.zone);
  object += ", \"net\": " + std::to_string(record.net);
  object += ", \"node\": " + std::to_string(record.node);
  object += ", \"month\": " + json_string(row.month);
  object += ", \"day\": " + std::to_string(record.start.day);
  object += ", \"outcome\": " + json_string(row.outcome);
  object += ", \"result\": " + std::to_string(record.result);
  object += ", \"count\": " + std::to_string(record.count);
  object += ", \"seconds\": " + (row.has_time ? std::to_string(row.seconds) : "null");
  object += ", \"time\": " + (row.has_time ? json_string(row.time) : "null");
  object += ", \"start\": " + stamp_object(record.start);
  object += ", \"end\": " + stamp_object(record.end);
  object += ", \"duration\": " + std::to_string(record.duration);
  return object + "}";
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string format_json(const std::vector<CallRecord>& records) {
  if (records.empty()) return "[]\n";
  std::string json = "[\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    json += record_object(records[i]);
    json += i + 1 < records.size() ? ",\n" : "\n";
  }
  return json + "]\n";
}
