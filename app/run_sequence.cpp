// The fixed order of the program's steps and the exit status they lead to.
#include "app/run_sequence.h"

#include <cstdio>

#include "app/exit_status.h"
#include "calls/call_merge.h"
#include "calls/call_sort.h"
#include "calls/call_table.h"
#include "calls/data_file.h"
#include "common/output_file.h"
#include "common/month_names.h"
#include "log/extraction.h"
#include "log/log_reader.h"
#include "report/report.h"

namespace {

constexpr char kDataFileName[] = "pav.dat";

void print_period_summary(std::int16_t count) {
  std::printf(
      "There were %d outbound calls beginning %02d:%02d %s %d and ending %02d:%02d %s %d\n",
      count, first_stamp.hour, first_stamp.minute, month_names[first_stamp.month],
      first_stamp.day, last_stamp.hour, last_stamp.minute, month_names[last_stamp.month],
      last_stamp.day);
}

// Sorts and merges the table and writes its group heads to pav.dat. False
// when pav.dat could not be opened or written (the error line is printed).
bool write_merged_calls(std::int16_t count) {
  std::printf("\nSorting calls \n");
  sort_calls(call_table.data(), count);
  OutputFile data = open_output(kDataFileName);
  if (!output_open(data)) return false;
  const std::int16_t merged = merge_calls(call_table.data(), count);
  std::printf("Writing %d merged records\n", merged);
  write_data_file(data, call_table.data(), count);
  return close_output(data);
}

}  // namespace

int run_sequence(LogFile& log) {
  const std::int16_t count = extract_calls(log);
  const bool read_failed = log_read_failed(log);
  close_log(log);
  // Nothing is written from a log that could not be read to its end.
  if (read_failed) return kExitFileFailed;

  if (count > 0) {
    print_period_summary(count);
    if (!write_merged_calls(count)) return kExitFileFailed;
  }
  if (write_report(call_table.data(), count) == 0) return kExitReportFailed;
  return calls_not_counted > 0 ? kExitTableFull : kExitSuccess;
}
