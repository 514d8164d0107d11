// Turns checked records into the text of one export format, piece by piece:
// CSV, JSON and JSON Lines as the records come, the page once they have all
// been summed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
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
  // unknown) and the file it was added from.
  void add_dated(const CallRecord& record, const std::optional<IsoDate>& date,
                 const std::string& file, std::string& out);
  // Appends what comes after the last record: for the page, all of it.
  void finish(std::string& out);

 private:
  // Appends the row of the record in CSV, JSON or JSON Lines.
  void add_row(const CallRecord& record, std::string_view file,
               const std::optional<std::string_view>& date, std::string& out);

  ExportFormat format_;
  bool dated_;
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
