// JSON of pav.dat; see json_format.h.
#include "export/json_format.h"

#include <cstdio>

#include "export/export_row.h"

namespace {

void append_stamp(std::string& json, const Stamp& stamp) {
  json += "{\"month\": " + std::to_string(stamp.month);
  json += ", \"day\": " + std::to_string(stamp.day);
  json += ", \"hour\": " + std::to_string(stamp.hour);
  json += ", \"minute\": " + std::to_string(stamp.minute);
  json += ", \"second\": " + std::to_string(stamp.second);
  json += '}';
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

void append_json_object(std::string& json, const CallRecord& record) {
  const ExportRow row = export_row(record);
  json += "  {\"address\": " + json_string(row.address);
  json += ", \"zone\": " + std::to_string(record.zone);
  json += ", \"net\": " + std::to_string(record.net);
  json += ", \"node\": " + std::to_string(record.node);
  json += ", \"month\": " + json_string(row.month);
  json += ", \"day\": " + std::to_string(record.start.day);
  json += ", \"outcome\": " + json_string(row.outcome);
  json += ", \"result\": " + std::to_string(record.result);
  json += ", \"count\": " + std::to_string(record.count);
  json += ", \"seconds\": " + (row.has_time ? std::to_string(row.seconds) : "null");
  json += ", \"time\": " + (row.has_time ? json_string(row.time) : "null");
  json += ", \"stored\": {\"start\": ";
  append_stamp(json, record.start);
  json += ", \"end\": ";
  append_stamp(json, record.end);
  json += ", \"duration\": " + std::to_string(record.duration);
  json += "}}";
}
