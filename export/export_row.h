// What an exported row holds: its columns, in order, each record's fields
// made once for every format, and the Time column of a record, in seconds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "calls/call_record.h"
#include "export/nodelist.h"

// The seconds of the report's Time column for a checked record: for Connect
// those of the stored clock (hour * 3600 + minute * 60 + second, the summed
// connect time), for results 2 to 7 the duration. False for result 0, which
// has no time.
bool row_seconds(const CallRecord& record, std::int64_t& seconds);

// The columns of a row, in the order of every format: the CSV header names
// them, the CSV rows and JSON objects hold them. stored, the record's own
// clocks and duration, is JSON's only. date (ISO, empty or null for an
// unknown date) is only in rows read from a history. The node's columns,
// system, location and listed, come from the nodelists: every row has them,
// empty (null in JSON) when no nodelist was read, so that rows keep one
// shape. start, the time of day an attempt read from a log began, comes
// last, only in the rows of histories that hold a log's attempts (empty
// or null for a record of pav.dat). A new column is one line here and its value in ExportRow.
enum class Column : std::uint8_t {
  kAddress,
  kZone,
  kNet,
  kNode,
  kMonth,
  kDay,
  kOutcome,
  kResult,
  kCount,
  kSeconds,
  kTime,
  kStored,
  kDate,
  kFile,
  kSystem,
  kLocation,
  kListed,
  kStart,
};

struct ColumnName {
  Column column;
  const char* name;
  bool in_csv;
};

inline constexpr ColumnName kRowColumns[] = {
    {Column::kAddress, "address", true},   {Column::kZone, "zone", true},
    {Column::kNet, "net", true},           {Column::kNode, "node", true},
    {Column::kMonth, "month", true},       {Column::kDay, "day", true},
    {Column::kOutcome, "outcome", true},   {Column::kResult, "result", true},
    {Column::kCount, "count", true},       {Column::kSeconds, "seconds", true},
    {Column::kTime, "time", true},         {Column::kStored, "stored", false},
    {Column::kDate, "date", true},         {Column::kFile, "file", true},
    {Column::kSystem, "system", true},     {Column::kLocation, "location", true},
    {Column::kListed, "listed", true},     {Column::kStart, "start", true},
};

inline constexpr std::size_t kColumnCount = std::size(kRowColumns);

namespace export_row_detail {

constexpr bool columns_in_order() {
  for (std::size_t i = 0; i < kColumnCount; ++i) {
    if (static_cast<std::size_t>(kRowColumns[i].column) != i) return false;
  }
  return true;
}

}  // namespace export_row_detail

static_assert(export_row_detail::columns_in_order(), "kRowColumns holds each column at its index");

// One field of a row. Each format writes a kind its own way.
struct RowField {
  enum class Kind : std::uint8_t {
    kLeftOut,   // the row has no such column (date, when not dated)
    kNothing,   // empty in CSV, null in JSON
    kNumber,    // number
    kText,      // text, which the format quotes as it must
    kWritten,   // text, already as the format writes it (the file's name)
    kStored,    // the record's stored clocks and duration
  };
  Kind kind = Kind::kLeftOut;
  std::int64_t number = 0;
  std::string_view text;
};

// The fields of one checked record's row, made once for every format. file
// is the record's file as the format writes it; date is there when the row
// has a date column (empty for an unknown date); entry is the node's, or
// nullptr when no nodelist was read. Its texts point into itself, the
// record, the date and the entry, so it is neither copied nor moved.
class ExportRow {
 public:
  ExportRow(const CallRecord& record, std::string_view file,
            const std::optional<std::string_view>& date, const NodeEntry* entry,
            const std::optional<std::string_view>& start = std::nullopt);
  ExportRow(const ExportRow&) = delete;
  ExportRow& operator=(const ExportRow&) = delete;

  const RowField& operator[](Column column) const {
    return fields_[static_cast<std::size_t>(column)];
  }
  const CallRecord& record() const { return record_; }
  // Makes the row that of a day without attempts in a history of logs:
  // its month, day and date, the outcome ("quiet" or "no log") and a count
  // of 0; every other column empty.
  void make_day_row(std::string_view outcome);

 private:
  void set_number(Column column, std::int64_t number);
  void set_text(Column column, std::string_view text);

  const CallRecord& record_;
  std::string address_;
  std::string time_;
  std::array<RowField, kColumnCount> fields_{};
};

// The CSV header of the columns, date among them when dated and start when
// with_start, with its line end.
std::string row_header(bool dated, bool with_start = false);
