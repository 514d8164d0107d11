// CSV of pav.dat; see csv_format.h.
#include "export/csv_format.h"

#include "export/export_row.h"
#include "export/text_append.h"

std::string csv_header(bool dated, bool with_start) { return row_header(dated, with_start); }

namespace {

// Appends the field as csv_field gives it.
void append_csv_field(std::string& csv, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    csv += text;
    return;
  }
  csv += '"';
  for (char c : text) {
    if (c == '"') csv += '"';
    csv += c;
  }
  csv += '"';
}

void append_csv_value(std::string& csv, const RowField& field) {
  switch (field.kind) {
    case RowField::Kind::kNumber:
      append_number(csv, field.number);
      break;
    case RowField::Kind::kText:
      append_csv_field(csv, field.text);
      break;
    case RowField::Kind::kWritten:
      csv += field.text;
      break;
    case RowField::Kind::kLeftOut:
    case RowField::Kind::kNothing:
    case RowField::Kind::kStored:
      break;
  }
}

}  // namespace

std::string csv_field(std::string_view text) {
  std::string field;
  append_csv_field(field, text);
  return field;
}

void append_csv_row(std::string& csv, const CallRecord& record, std::string_view file,
                    const std::optional<std::string_view>& date, const NodeEntry* entry,
                    const std::optional<std::string_view>& start) {
  append_csv_row(csv, ExportRow(record, file, date, entry, start));
}

void append_csv_row(std::string& csv, const ExportRow& row) {
  bool first = true;
  for (const ColumnName& column : kRowColumns) {
    const RowField& field = row[column.column];
    if (!column.in_csv || field.kind == RowField::Kind::kLeftOut) continue;
    if (!first) csv += ',';
    first = false;
    append_csv_value(csv, field);
  }
  csv += "\r\n";
}
