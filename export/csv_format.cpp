// CSV of pav.dat; see csv_format.h.
#include "export/csv_format.h"

#include <string>
#include <string_view>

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
  // The text a"b,c becomes "a""b,c".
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
      // Added without quoting, so the text must already be a valid CSV field.
      csv += field.text;
      break;
    case RowField::Kind::kLeftOut:
    case RowField::Kind::kNothing:
    // The caller has already placed the comma, so these leave an empty cell.
    case RowField::Kind::kStored:
      break;
  }
}

// True for a text that a spreadsheet would take for a formula, by its
// first character.
bool reads_as_a_formula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// Appends a name or place from a nodelist: one that a spreadsheet would
// take for a formula gets an apostrophe in front, which spreadsheets show
// as text and do not show.
void append_csv_listed_text(std::string& csv, const RowField& field) {
  if (field.kind != RowField::Kind::kText || !reads_as_a_formula(field.text)) {
    append_csv_value(csv, field);
    return;
  }
  append_csv_field(csv, "'" + std::string(field.text));
}

bool from_a_nodelist(Column column) {
  return column == Column::kSystem || column == Column::kLocation;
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
    if (from_a_nodelist(column.column)) {
      append_csv_listed_text(csv, field);
    } else {
      append_csv_value(csv, field);
    }
  }
  csv += "\r\n";
}
