// The history database: the records of pav.dat files kept with their full
// dates in SQLite, each record once, and read back as the export's input.
// A build without SQLite has none (history_supported() is false).
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calls/call_record.h"
#include "export/dat_input.h"
#include "export/export_error.h"
#include "export/history_dates.h"
#include "platform/file_system.h"

// True when this build reads and writes histories.
bool history_supported();

// Adds the records of the pav.dat inputs to the history database, made
// when missing, in one transaction: on any error nothing changes. Each
// record's year comes from its file's date (date_of_file: date, else the
// file's folder or modification time, else, for standard input, now, the
// run's clock, which also stamps when the files were added). lines gets one
// line per input once all are added: how many of its records were new, and
// what dated them.
std::optional<ExportError> add_to_history(FileSystem& files, const std::string& database,
                                          std::time_t now, const std::optional<IsoDate>& date,
                                          const std::vector<std::string>& inputs,
                                          std::vector<std::string>& lines);

// One record of a history with its date and the file it was added from.
struct HistoryRow {
  CallRecord record;
  std::optional<IsoDate> date;  // nothing for an unknown date
  std::string file;
};

// Reads the records of a history, by date (unknown dates last), within an
// optional span of dates (which leaves the unknown dates out).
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
  const ExportError& error() const { return error_; }

 private:
  struct Query;
  std::unique_ptr<Query> query_;
  std::string name_;
  ExportError error_;
};
