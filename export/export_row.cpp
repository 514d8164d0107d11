// The fields of an exported row and the report's Time column; see
// export_row.h.
#include "export/export_row.h"

#include "calls/clock.h"
#include "common/month_names.h"
#include "common/result_type.h"
#include "export/text_append.h"

// For result 0 seconds is left untouched, so a caller must test the return value before using it.
// A Connect start clock of 1:02:03 gives 3723.
bool row_seconds(const CallRecord& record, std::int64_t& seconds) {
  // A Connect group's start clock holds its summed connect time.
  if (record.result == kConnect) {
    seconds = clock_seconds(record.start);
  } else if (record.result != 0) {
    seconds = record.duration;
  }
  return record.result != 0;
}

// The fields hold views, not copies: address_ and time_ are filled before their fields are set and
// must not change afterwards, and the caller's file, date, entry and start must outlive the row.
ExportRow::ExportRow(const CallRecord& record, std::string_view file,
                     const std::optional<std::string_view>& date, const NodeEntry* entry,
                     const std::optional<std::string_view>& start)
    : record_(record) {
  // A field starts as kLeftOut, which would drop its column; kNothing keeps the column, empty,
  // where no value is set below.
  for (RowField& field : fields_) field.kind = RowField::Kind::kNothing;
  append_address(address_, record.zone, record.net, record.node);
  set_text(Column::kAddress, address_);
  set_number(Column::kZone, record.zone);
  set_number(Column::kNet, record.net);
  set_number(Column::kNode, record.node);
  // The month indexes the table with no range check here, which is one reason the record must be
  // checked beforehand.
  set_text(Column::kMonth, month_names[record.start.month]);
  set_number(Column::kDay, record.start.day);
  set_text(Column::kOutcome, result_name(record.result));
  set_number(Column::kResult, record.result);
  set_number(Column::kCount, record.count);
  std::int64_t seconds = 0;
  if (row_seconds(record, seconds)) {
    set_number(Column::kSeconds, seconds);
    append_time_text(time_, seconds);
    set_text(Column::kTime, time_);
  }
  fields_[static_cast<std::size_t>(Column::kStored)].kind = RowField::Kind::kStored;
  // No date drops the column, an empty one keeps it without a value, and any other is its text;
  // start below follows the same rule.
  if (!date) {
    fields_[static_cast<std::size_t>(Column::kDate)].kind = RowField::Kind::kLeftOut;
  } else if (!date->empty()) {
    set_text(Column::kDate, *date);
  }
  fields_[static_cast<std::size_t>(Column::kFile)] = {RowField::Kind::kWritten, 0, file};
  // An address no list holds has neither system nor location.
  if (entry != nullptr && entry->listed != Listing::kNo) {
    set_text(Column::kSystem, entry->system);
    set_text(Column::kLocation, entry->location);
  }
  // An entry that no list holds still gets its listing name here; only a null entry leaves the
  // field empty.
  if (entry != nullptr) set_text(Column::kListed, listing_name(entry->listed));
  if (!start) {
    fields_[static_cast<std::size_t>(Column::kStart)].kind = RowField::Kind::kLeftOut;
  } else if (!start->empty()) {
    set_text(Column::kStart, *start);
  }
}

void ExportRow::set_number(Column column, std::int64_t number) {
  fields_[static_cast<std::size_t>(column)] = {RowField::Kind::kNumber, number, {}};
}

void ExportRow::set_text(Column column, std::string_view text) {
  fields_[static_cast<std::size_t>(column)] = {RowField::Kind::kText, 0, text};
}

// Works on a row already constructed, and keeps only a view of outcome, whose text must outlive
// the row. Columns left out stay left out, so a day row has the same shape as its neighbours.
void ExportRow::make_day_row(std::string_view outcome) {
  for (std::size_t i = 0; i < kColumnCount; ++i) {
    // One index serves both arrays because the header's static_assert ties each column's value to
    // its place in kRowColumns.
    const Column column = kRowColumns[i].column;
    RowField& field = fields_[i];
    if (field.kind == RowField::Kind::kLeftOut || column == Column::kMonth ||
        column == Column::kDay || column == Column::kDate) {
      continue;
    }
    field = RowField{RowField::Kind::kNothing, 0, {}};
  }
  set_text(Column::kOutcome, outcome);
  set_number(Column::kCount, 0);
}

// Both flags must match the date and start given to the rows, or names and values shift apart.
// With both false the line ends in "listed".
std::string row_header(bool dated, bool with_start) {
  std::string header;
  for (const ColumnName& column : kRowColumns) {
    if (!column.in_csv || (!dated && column.column == Column::kDate)) continue;
    if (!with_start && column.column == Column::kStart) continue;
    if (!header.empty()) header += ',';
    header += column.name;
  }
  return header + "\r\n";
}
