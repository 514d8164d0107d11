// The history database: the records of pav.dat files kept with their full
// dates in SQLite, each record once, and read back as the export's input.
// A build without SQLite has none (history_supported() is false).
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calls/call_record.h"
#include "export/dat_input.h"
#include "export/export_error.h"
#include "export/history_dates.h"
#include "platform/file_system.h"

// True when this build reads and writes histories.
bool history_supported();

// Adds the records of the pav.dat inputs, then the attempts of the logs,
// to the history database, made when missing (and upgraded when of an
// older version), in one transaction: on any error nothing changes. Each
// record's year comes from its file's date (date_of_file: date, else the
// file's folder or modification time, else, for standard input, now, the
// run's clock, which also stamps when the files and logs were added). A log
// is read on from where its last read ended, its years taken from its own
// order (log_years.h). lines gets, once all are added, one line per input
// and per log: how many of its records or attempts were new, and what dated
// a file's; and one per log with attempts dated out of the log's order.
std::optional<ExportError> add_to_history(FileSystem& files, const std::string& database,
                                          std::time_t now, const std::optional<IsoDate>& date,
                                          const std::vector<std::string>& inputs,
                                          const std::vector<std::string>& logs,
                                          std::vector<std::string>& lines);

// One record of a history with its date and the file it was added from; or
// one attempt read from a log, as a record of one attempt, with the log's
// name and the time of day it began.
struct HistoryRow {
  CallRecord record;
  std::optional<IsoDate> date;  // nothing for an unknown date
  std::string file;
  std::optional<std::string> start;  // "21:00:05" for an attempt read from a log
};

// Reads the records of a history, and the attempts of the logs it holds,
// by date (unknown dates last), within an optional span of dates (which
// leaves the unknown dates out).
class HistoryReader {
 public:
  HistoryReader();
  ~HistoryReader();
  HistoryReader(const HistoryReader&) = delete;
  HistoryReader& operator=(const HistoryReader&) = delete;

  std::optional<ExportError> open(const std::string& name, const std::optional<IsoDate>& from,
                                  const std::optional<IsoDate>& to);
  // kRecord with row set, kEnd after the last, kFault with error() set.
  DatStep next(HistoryRow& row);
  // After open: the history holds attempts read from a log.
  bool holds_log_attempts() const { return holds_log_attempts_; }
  // After open: the days from the first line to the last of each read of a
  // log, and the attempts in the span dated out of their log's order.
  const std::vector<std::pair<IsoDate, IsoDate>>& log_reads() const { return log_reads_; }
  std::int64_t out_of_order() const { return out_of_order_; }
  const ExportError& error() const { return error_; }
  // After open: the line that says what open did to the history, if
  // anything (it rolled back an add that did not end); else empty.
  const std::string& note() const { return note_; }

 private:
  struct Query;
  std::unique_ptr<Query> query_;
  std::string name_;
  ExportError error_;
  std::string note_;
  bool holds_log_attempts_ = false;
  std::vector<std::pair<IsoDate, IsoDate>> log_reads_;
  std::int64_t out_of_order_ = 0;
};
