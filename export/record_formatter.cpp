// Formatting records piece by piece; see record_formatter.h.
#include "export/record_formatter.h"

#include <algorithm>
#include <utility>

#include "export/csv_format.h"
#include "export/html_format.h"
#include "export/json_format.h"
#include "export/log_years.h"
#include "export/text_append.h"

namespace {

// The file field of an input in the format: a CSV field or a JSON string,
// of the name made valid UTF-8 (a name may hold any bytes).
std::string file_field(ExportFormat format, const std::string& input) {
  const std::string name = valid_utf8(input);
  return format == ExportFormat::kCsv ? csv_field(name) : json_string(name);
}

}  // namespace

RecordFormatter::RecordFormatter(ExportFormat format, const std::vector<std::string>& inputs,
                                 std::vector<std::string> sources, bool dated,
                                 const NodeDirectory* nodes)
    : format_(format), dated_(dated), sources_(std::move(sources)), nodes_(nodes) {
  if (format_ == ExportFormat::kHtml) return;
  // Made once for each input, in the order of inputs, so add() can pick the field by input number;
  // that number must be below inputs.size().
  for (const std::string& input : inputs) file_fields_.push_back(file_field(format_, input));
}

void RecordFormatter::begin(std::string& out) {
  // The header depends on with_start_, as the rows of add_dated() do, so it has to be settled
  // before this call or the columns would not match. JSON Lines and HTML write nothing here.
  if (format_ == ExportFormat::kCsv) out += csv_header(dated_, with_start_);
  if (format_ == ExportFormat::kJson) out += '[';
}

void RecordFormatter::add_row(const CallRecord& record, std::string_view file,
                              const std::optional<std::string_view>& date, std::string& out,
                              const std::optional<std::string_view>& start) {
  // A null entry means no nodelist was read, which differs from an address no list holds: that one
  // gets an entry with listed kNo.
  const NodeEntry* entry =
      nodes_ == nullptr ? nullptr : &nodes_->find(record.zone, record.net, record.node);
  switch (format_) {
    case ExportFormat::kCsv:
      append_csv_row(out, record, file, date, entry, start);
      break;
    case ExportFormat::kJson:
      // The separator goes before each object, since it is not known whether another follows. The
      // first object gets none, so records_ must count every row written, day rows included.
      out += records_ == 0 ? "\n  " : ",\n  ";
      append_json_object(out, record, file, date, entry, start);
      break;
    case ExportFormat::kJsonLines:
      append_json_object(out, record, file, date, entry, start);
      out += '\n';
      break;
    case ExportFormat::kHtml:
      break;
  }
  ++records_;
}

void RecordFormatter::add(const CallRecord& record, std::size_t input, const IsoDate& file_date,
                          std::string& out) {
  // For HTML nothing is written to out here; the record goes into sums_, and the page is made from
  // them in finish().
  if (format_ != ExportFormat::kHtml) return add_row(record, file_fields_[input], std::nullopt, out);
  sums_.add(record, file_date);
  ++records_;
}

// Keeps the range twice: as day keys for the page's sums, and as day numbers for telling quiet
// days from days with no log. Rows are written at once, so a log's range must be given before the
// dated records that come after its empty days.
void RecordFormatter::cover_log_days(const IsoDate& first, const IsoDate& last) {
  sums_.cover_days(day_key_of(first), day_key_of(last));
  logs_read_ = true;
  log_days_.emplace_back(day_number(first.year, first.month, first.day),
                         day_number(last.year, last.month, last.day));
}

void RecordFormatter::add_days_without_attempts(const IsoDate& date, std::string& out) {
  const std::int64_t day = day_number(date.year, date.month, date.day);
  // The first dated record has no day before it to count from, so no rows are made ahead of it.
  // With the last day March 10 and a record of March 13, rows for the 11th and 12th are written.
  if (last_day_) {
    for (std::int64_t empty = *last_day_ + 1; empty < day; ++empty) {
      // Both ends of a range count as read, and one range holding the day is enough, so ranges may
      // overlap or come in any order.
      const bool quiet = std::any_of(log_days_.begin(), log_days_.end(), [empty](const auto& read) {
        return read.first <= empty && empty <= read.second;
      });
      const IsoDate empty_date = date_of_day(empty);
      CallRecord record{};
      // Only month and day are set in the record, the rest staying zero; the year is carried by
      // date_text.
      record.start.month = static_cast<std::uint8_t>(empty_date.month);
      record.start.day = static_cast<std::uint8_t>(empty_date.day);
      const std::string date_text = iso_text(empty_date);
      std::optional<std::string_view> start;
      // An empty value, not an absent one, so that the row keeps the start column the other rows
      // have.
      if (with_start_) start = std::string_view();
      ExportRow row(record, {}, date_text, nullptr, start);
      row.make_day_row(quiet ? "quiet" : "no log");
      if (format_ == ExportFormat::kCsv) {
        append_csv_row(out, row);
      } else {
        if (format_ == ExportFormat::kJson) out += records_ == 0 ? "\n  " : ",\n  ";
        append_json_object(out, row);
        if (format_ == ExportFormat::kJsonLines) out += '\n';
      }
      ++records_;
    }
  }
  // Moves forward only. For records of the 12th, 10th and 13th it stays at the 12th through the
  // second, so the 11th and 12th are not written as empty days before the third.
  if (!last_day_ || day > *last_day_) last_day_ = day;
}

void RecordFormatter::add_dated(const CallRecord& record, const std::optional<IsoDate>& date,
                                const std::string& file, std::string& out,
                                const std::optional<std::string>& start) {
  if (format_ == ExportFormat::kHtml) {
    sums_.add_dated(record, date ? day_key_of(*date) : kNoDay);
    ++records_;
    return;
  }
  // The empty days come before the record's own row, which keeps the output in date order. A
  // record without a date neither fills a gap nor moves last_day_.
  if (logs_read_ && date) add_days_without_attempts(*date, out);
  const std::string date_text = date ? iso_text(*date) : std::string();
  std::optional<std::string_view> start_field;
  if (with_start_) start_field = start ? std::string_view(*start) : std::string_view();
  // The file is given by name here, not by input number, so its field is made anew for each record
  // instead of taken from file_fields_.
  add_row(record, file_field(format_, file), date_text, out, start_field);
}

void RecordFormatter::finish(std::string& out) {
  // With no rows the output is "[]" on one line; otherwise the bracket goes on a line of its own
  // after the last object, which was left without a line end.
  if (format_ == ExportFormat::kJson) out += records_ == 0 ? "]\n" : "\n]\n";
  if (format_ == ExportFormat::kHtml) out += format_html(sums_, sources_, nodes_);
}

std::string format_records(const std::vector<CallRecord>& records, ExportFormat format,
                           const std::string& source, const IsoDate& file_date,
                           const NodeDirectory* nodes) {
  RecordFormatter formatter(format, {source}, {source}, false, nodes);
  std::string text;
  formatter.begin(text);
  // The one source is the only input, hence number 0 for every record.
  for (const CallRecord& record : records) formatter.add(record, 0, file_date, text);
  formatter.finish(text);
  return text;
}
