// JSON of pav.dat; see json_format.h.
#include "export/json_format.h"

#include <cstdio>

#include "export/export_row.h"
#include "export/text_append.h"

namespace {

// Writes call records as JSON by appending to a string the caller owns. A record is first turned
// into an ExportRow; the row overload then walks kRowColumns in order and picks each value's form
// by its field's kind. Plain text is quoted and escaped on the way.
void append_field(std::string& json, const char* name, std::int64_t number) {
  json += name;
  append_number(json, number);
}

// The month goes out as the stamp holds it, counted from 0, so January is written as 0.
void append_stamp(std::string& json, const Stamp& stamp) {
  append_field(json, "{\"month\": ", stamp.month);
  append_field(json, ", \"day\": ", stamp.day);
  append_field(json, ", \"hour\": ", stamp.hour);
  append_field(json, ", \"minute\": ", stamp.minute);
  append_field(json, ", \"second\": ", stamp.second);
  json += '}';
}

// Appends the text as json_string gives it.
void append_json_string(std::string& json, std::string_view text) {
  json += '"';
  for (char c : text) {
    // Unsigned, so that a UTF-8 byte such as 0xC3 is copied; as a negative char it would pass the
    // test for control characters.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      json += escape;
    } else {
      json += c;
    }
  }
  json += '"';
}

void append_json_value(std::string& json, const RowField& field, const CallRecord& record) {
  switch (field.kind) {
    case RowField::Kind::kNumber:
      append_number(json, field.number);
      break;
    case RowField::Kind::kText:
      append_json_string(json, field.text);
      break;
    case RowField::Kind::kWritten:
      // Goes in without quotes or escapes, so the text must already be valid JSON.
      json += field.text;
      break;
    case RowField::Kind::kNothing:
      json += "null";
      break;
    case RowField::Kind::kStored:
      json += "{\"start\": ";
      append_stamp(json, record.start);
      json += ", \"end\": ";
      append_stamp(json, record.end);
      append_field(json, ", \"duration\": ", record.duration);
      json += '}';
      break;
    case RowField::Kind::kLeftOut:
      break;
  }
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string quoted;
  append_json_string(quoted, text);
  return quoted;
}

void append_json_object(std::string& json, const CallRecord& record, std::string_view file,
                        const std::optional<std::string_view>& date, const NodeEntry* entry,
                        const std::optional<std::string_view>& start) {
  append_json_object(json, ExportRow(record, file, date, entry, start));
}

void append_json_object(std::string& json, const ExportRow& row) {
  // Holds the opening brace until a field is written, then the comma, so columns left out at the
  // front leave no stray comma.
  const char* separator = "{";
  for (const ColumnName& column : kRowColumns) {
    const RowField& field = row[column.column];
    if (field.kind == RowField::Kind::kLeftOut) continue;
    json += separator;
    json += '"';
    json += column.name;
    json += "\": ";
    append_json_value(json, field, row.record());
    separator = ", ";
  }
  json += '}';
}
