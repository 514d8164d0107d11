// JSON of pav.dat; see json_format.h.
#include "export/json_format.h"

#include <cstdio>

#include "common/month_names.h"
#include "common/result_type.h"
#include "export/export_row.h"
#include "export/node_columns.h"
#include "export/text_append.h"

namespace {

void append_field(std::string& json, const char* name, std::int64_t number) {
  json += name;
  append_number(json, number);
}

void append_stamp(std::string& json, const Stamp& stamp) {
  append_field(json, "{\"month\": ", stamp.month);
  append_field(json, ", \"day\": ", stamp.day);
  append_field(json, ", \"hour\": ", stamp.hour);
  append_field(json, ", \"minute\": ", stamp.minute);
  append_field(json, ", \"second\": ", stamp.second);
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

void append_json_object(std::string& json, const CallRecord& record, std::string_view file,
                        const std::optional<std::string_view>& date, const NodeEntry* entry) {
  // The names of months and outcomes and the address need no escapes.
  json += "{\"address\": \"";
  append_address(json, record.zone, record.net, record.node);
  append_field(json, "\", \"zone\": ", record.zone);
  append_field(json, ", \"net\": ", record.net);
  append_field(json, ", \"node\": ", record.node);
  json += ", \"month\": \"";
  json += month_names[record.start.month];
  append_field(json, "\", \"day\": ", record.start.day);
  json += ", \"outcome\": \"";
  json += result_name(record.result);
  append_field(json, "\", \"result\": ", record.result);
  append_field(json, ", \"count\": ", record.count);
  std::int64_t seconds = 0;
  if (row_seconds(record, seconds)) {
    append_field(json, ", \"seconds\": ", seconds);
    json += ", \"time\": \"";
    append_time_text(json, seconds);
    json += '"';
  } else {
    json += ", \"seconds\": null, \"time\": null";
  }
  json += ", \"stored\": {\"start\": ";
  append_stamp(json, record.start);
  json += ", \"end\": ";
  append_stamp(json, record.end);
  append_field(json, ", \"duration\": ", record.duration);
  json += '}';
  if (date) {
    // An ISO date needs no escapes.
    json += date->empty() ? std::string(", \"date\": null") : ", \"date\": \"" + std::string(*date) + '"';
  }
  json += ", \"file\": ";
  json += file;
  append_json_node_fields(json, entry);
  json += '}';
}
