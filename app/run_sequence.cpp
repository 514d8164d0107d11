// The fixed order of the program's steps and the exit status they lead to.
// Both output files are named, opened and written here: calls/ makes the
// bytes of pav.dat, report/ those of PAV.DLY.
#include "app/run_sequence.h"

#include "app/exit_status.h"
#include "attempts/extraction.h"
#include "calls/call_merge.h"
#include "calls/call_sort.h"
#include "calls/call_table.h"
#include "calls/data_file.h"
#include "common/byte_sink.h"
#include "platform/output_file.h"
#include "report/report.h"

namespace {

constexpr char kDataFileName[] = "pav.dat";
constexpr char kReportFileName[] = "PAV.DLY";

// Prints the file's first failure, if any; true when it had none.
bool succeeded(Console& console, const IoResult& error) {
  if (error) console.file_error(*error);
  return !error;
}

enum class DataFile { kWritten, kNotSynced, kNotWritten };

// The bytes a generator makes, written on to an output file as they come.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(OutputFile& out) : out_(out) {}
  void append(std::string_view bytes) override { out_.write(bytes); }

 private:
  OutputFile& out_;
};

// Sorts and merges the table and writes its group heads to pav.dat. Says
// whether the new pav.dat is in place, and whether its folder was synced
// after; the error line of a failure is printed.
DataFile write_merged_calls(FileSystem& files, Console& console, CallRecord* table,
                            std::int16_t count) {
  console.sorting();
  sort_calls(table, count);
  OutputFile data(files);
  if (!succeeded(console, data.open(kDataFileName))) return DataFile::kNotWritten;
  console.merging();
  const std::int16_t merged = merge_calls(table, count);
  console.writing(merged);
  FileSink bytes(data);
  write_data_file(bytes, table, count);
  if (succeeded(console, data.commit())) return DataFile::kWritten;
  return data.in_place() ? DataFile::kNotSynced : DataFile::kNotWritten;
}

// Writes PAV.DLY; false when it could not be opened or written (the error
// line is printed).
bool write_report_file(FileSystem& files, Console& console, const ExtractedCalls& calls) {
  OutputFile report(files);
  if (!succeeded(console, report.open(kReportFileName))) return false;
  FileSink bytes(report);
  write_report(bytes, calls.table.data(), calls.count, calls.period);
  return succeeded(console, report.commit());
}

}  // namespace

ExtractedCalls read_calls(OpenedLog& log, Console& console) {
  console.log_processing_begins();
  ExtractedCalls calls = extract_calls(*log.records);
  if (calls.read_error) console.file_error(*calls.read_error);
  if (calls.not_counted > 0) console.table_full(calls.not_counted);
  console.log_processing_ends();
  // A log read whole without one tagged line is likely another mailer's.
  if (!calls.read_error && !calls.saw_tagged_line) console.no_tagged_line(log.records->name());
  return calls;
}

int write_outputs(ExtractedCalls& calls, FileSystem& files, Console& console) {
  // Nothing is written from a log that could not be read to its end.
  if (calls.read_error) return kExitFileFailed;

  DataFile data = DataFile::kWritten;
  if (calls.count > 0) {
    console.period_summary(calls.count, calls.period);
    data = write_merged_calls(files, console, calls.table.data(), calls.count);
    if (data == DataFile::kNotWritten) return kExitFileFailed;
  }
  if (!write_report_file(files, console, calls)) return kExitReportFailed;
  // A pav.dat in place whose folder could not be synced goes on to the
  // report like a written one, and then counts as a failure.
  if (data == DataFile::kNotSynced) return kExitFileFailed;
  return calls.not_counted > 0 ? kExitTableFull : kExitSuccess;
}

int run_sequence(OpenedLog log, FileSystem& files, Console& console) {
  ExtractedCalls calls = read_calls(log, console);
  log.records.reset();
  return write_outputs(calls, files, console);
}
