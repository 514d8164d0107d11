// Turns checked records into the text of one export format, piece by piece:
// CSV, JSON and JSON Lines as the records come, the page once they have all
// been summed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calls/call_record.h"
#include "export/history_dates.h"
#include "export/nodelist.h"
#include "export/summary.h"

enum class ExportFormat { kCsv, kJson, kJsonLines, kHtml };

class RecordFormatter {
 public:
  // inputs names the input files as given ("-" for standard input): each
  // row's file field holds one. sources names them for the page, as the
  // messages do.
  // dated: the records come from histories with their dates (add_dated),
  // and rows gain the column date. nodes names the nodes of the records,
  // nullptr when no nodelist was read; it outlives the formatter.
  RecordFormatter(ExportFormat format, const std::vector<std::string>& inputs,
                  std::vector<std::string> sources, bool dated = false,
                  const NodeDirectory* nodes = nullptr);

  // Appends what comes before the first record.
  void begin(std::string& out);
  // Appends the text of one record of input number input, a pav.dat file
  // of the date file_date, which dates the record on the page (nothing is
  // appended for the page yet); its row has no date.
  void add(const CallRecord& record, std::size_t input, const IsoDate& file_date,
           std::string& out);
  // Appends the text of one record of a history: its date (nothing when
  // unknown), the file or log it was added from, and for an attempt read
  // from a log the time of day it began.
  void add_dated(const CallRecord& record, const std::optional<IsoDate>& date,
                 const std::string& file, std::string& out,
                 const std::optional<std::string>& start = std::nullopt);
  // The rows gain the column start (before begin): the histories hold a
  // log's attempts.
  void add_start_column() { with_start_ = true; }
  // For the page: a log's read covered the days from first to last, and
  // so many attempts were dated out of their log's order.
  // CSV and JSON then give each day without attempts between the rows'
  // dates a row of its own, of the outcome "quiet" (a read covered it) or
  // "no log".
  void cover_log_days(const IsoDate& first, const IsoDate& last);
  void add_out_of_order(std::int64_t attempts) { sums_.add_out_of_order(attempts); }
  // Appends what comes after the last record: for the page, all of it.
  void finish(std::string& out);

 private:
  // Appends the row of the record in CSV, JSON or JSON Lines.
  void add_row(const CallRecord& record, std::string_view file,
               const std::optional<std::string_view>& date, std::string& out,
               const std::optional<std::string_view>& start = std::nullopt);

  ExportFormat format_;
  bool dated_;
  bool with_start_ = false;
  // The days the reads of logs covered, as day numbers, and the day of the
  // last dated row.
  std::vector<std::pair<std::int64_t, std::int64_t>> log_days_;
  bool logs_read_ = false;
  std::optional<std::int64_t> last_day_;
  // Appends the rows of the days without attempts before the date.
  void add_days_without_attempts(const IsoDate& date, std::string& out);
  std::vector<std::string> file_fields_;  // per input, as the format writes it
  std::vector<std::string> sources_;
  const NodeDirectory* nodes_;
  PageSums sums_;
  std::size_t records_ = 0;
};

// The whole text of the records in the format, all read from the file
// source of the date file_date.
std::string format_records(const std::vector<CallRecord>& records, ExportFormat format,
                           const std::string& source, const IsoDate& file_date,
                           const NodeDirectory* nodes = nullptr);
