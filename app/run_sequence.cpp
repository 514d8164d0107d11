// The fixed order of the program's steps and the exit status they lead to.
#include "app/run_sequence.h"

#include <cstdio>

#include "app/exit_status.h"
#include "calls/call_merge.h"
#include "calls/call_sort.h"
#include "calls/call_table.h"
#include "calls/data_file.h"
#include "common/month_names.h"
#include "common/output_file.h"
#include "log/extraction.h"
#include "report/report.h"

namespace {

constexpr char kDataFileName[] = "pav.dat";

void print_period_summary(std::int16_t count, const Period& period) {
  const Stamp& first = period.first;
  const Stamp& last = period.last;
  std::printf(
      "There were %d outbound calls beginning %02d:%02d %s %d and ending %02d:%02d %s %d\n",
      count, first.hour, first.minute, month_names[first.month], first.day, last.hour,
      last.minute, month_names[last.month], last.day);
}

enum class DataFile { kWritten, kNotSynced, kNotWritten };

// Sorts and merges the table and writes its group heads to pav.dat. Says
// whether the new pav.dat is in place, and whether its folder was synced
// after; the error line of a failure is printed.
DataFile write_merged_calls(CallRecord* table, std::int16_t count) {
  std::printf("\nSorting calls \n");
  sort_calls(table, count);
  OutputFile data = open_output(kDataFileName);
  if (!output_open(data)) return DataFile::kNotWritten;
  const std::int16_t merged = merge_calls(table, count);
  std::printf("Writing %d merged records\n", merged);
  write_data_file(data, table, count);
  if (close_output(data)) return DataFile::kWritten;
  return data.in_place ? DataFile::kNotSynced : DataFile::kNotWritten;
}

}  // namespace

int run_sequence(OpenedLog log) {
  ExtractedCalls calls = extract_calls(*log.lines, log.first_stamp);
  const bool read_failed = log.lines->read_failed();
  log.lines.reset();
  // Nothing is written from a log that could not be read to its end.
  if (read_failed) return kExitFileFailed;

  DataFile data = DataFile::kWritten;
  if (calls.count > 0) {
    print_period_summary(calls.count, calls.period);
    data = write_merged_calls(calls.table.data(), calls.count);
    if (data == DataFile::kNotWritten) return kExitFileFailed;
  }
  if (write_report(calls.table.data(), calls.count, calls.period) == 0) return kExitReportFailed;
  // A pav.dat in place whose folder could not be synced goes on to the
  // report like a written one, and then counts as a failure.
  if (data == DataFile::kNotSynced) return kExitFileFailed;
  return calls.not_counted > 0 ? kExitTableFull : kExitSuccess;
}
