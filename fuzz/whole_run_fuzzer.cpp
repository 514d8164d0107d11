// Fuzz target: any bytes as the log of a whole run of pav, on files held in
// memory, with the invariants of its exit status, pav.dat and PAV.DLY checked
// after every run, and the same steps on the log read in tiny chunks giving
// the very same lines, status and files.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/console.h"
#include "app/run_pav.h"
#include "app/run_sequence.h"
#include "attempts/extraction.h"
#include "calls/call_sort.h"
#include "calls/call_table.h"
#include "fuzz/fuzz_support.h"
#include "log/compression.h"
#include "log/open_log.h"
#include "log/record_stream.h"
#include "support/memory_file_system.h"

namespace {

constexpr std::size_t kRecordSize = 30;
constexpr std::size_t kTableLineSize = 76;  // three blanks, 71 characters, CR LF
constexpr char kTopBorderStart[] = "   \xDA";
constexpr char kBottomBorderStart[] = "   \xD4";

std::int16_t field16(const std::string& bytes, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(
      static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8));
}

CallRecord decoded_for_sorting(const std::string& bytes, std::size_t at) {
  CallRecord record{};
  record.zone = field16(bytes, at);
  record.net = field16(bytes, at + 2);
  record.node = field16(bytes, at + 4);
  record.start.month = static_cast<std::uint8_t>(bytes[at + 6]);
  record.start.day = static_cast<std::uint8_t>(bytes[at + 7]);
  record.result = static_cast<ResultType>(field16(bytes, at + 28));
  return record;
}

void check_data_file(const MemoryFileSystem& files, long attempts) {
  if (attempts == 0) {
    FUZZ_CHECK(!files.has("pav.dat"), "pav.dat written although no attempt was found");
    return;
  }
  FUZZ_CHECK(files.has("pav.dat"), "no pav.dat although attempts were found");
  const std::string& data = files.files.at("pav.dat");
  FUZZ_CHECK(data.size() % kRecordSize == 0, "pav.dat is not a whole number of records");
  long counted = 0;
  char previous_key[kSortKeySize] = "";
  for (std::size_t at = 0; at < data.size(); at += kRecordSize) {
    const std::int16_t count = field16(data, at + 26);
    const std::int16_t result = field16(data, at + 28);
    FUZZ_CHECK(count >= 1, "a record of pav.dat has a count below 1");
    FUZZ_CHECK(result >= 0 && result <= 7, "a record of pav.dat has a result outside 0 to 7");
    counted += count;
    char key[kSortKeySize];
    format_sort_key(decoded_for_sorting(data, at), key);
    FUZZ_CHECK(std::strcmp(previous_key, key) <= 0, "pav.dat is not in the order of its keys");
    std::memcpy(previous_key, key, sizeof key);
  }
  FUZZ_CHECK(counted == attempts, "the counts of pav.dat do not add up to the attempts");
}

void check_report(const MemoryFileSystem& files) {
  FUZZ_CHECK(files.has("PAV.DLY"), "no PAV.DLY");
  const std::string& report = files.files.at("PAV.DLY");
  FUZZ_CHECK(!report.empty() && report.back() == '\n', "PAV.DLY does not end in a line end");
  bool in_table = false;
  std::string_view last_line;
  for (std::size_t begin = 0; begin < report.size();) {
    const std::size_t end = report.find('\n', begin) + 1;
    const std::string_view line(report.data() + begin, end - begin);
    FUZZ_CHECK(line.size() >= 2 && line[line.size() - 2] == '\r', "a line of PAV.DLY lacks CR LF");
    if (line.substr(0, 4) == kTopBorderStart) in_table = true;
    if (in_table) FUZZ_CHECK(line.size() == kTableLineSize, "a table line is not 76 bytes");
    last_line = line;
    begin = end;
  }
  FUZZ_CHECK(in_table, "PAV.DLY has no top border");
  FUZZ_CHECK(last_line.substr(0, 4) == kBottomBorderStart, "PAV.DLY does not end with its border");
}

// The most chunks a log is cut into.
constexpr std::size_t kMostChunks = 400;

// The most blocks a log is read in, chunk by chunk: a read costs far more
// than the bytes it takes.
constexpr std::size_t kMostBlocks = 100;

// The longest log a repeated input stands for. Every input goes through two
// readings of its log, which cost about 30 ns a byte under the sanitizers
// and the fuzzer's comparison tracing: at 8 KiB an input stays well under a
// millisecond, and a repeated one still holds a hundred attempts or more.
constexpr std::size_t kMostLogBytes = 8 * 1024;

// Whether the log was read to its end. Only a compressed log's damaged data
// may fail the read, with EBADMSG.
void check_read_to_end(const RecordStream& lines, const std::string& log_bytes) {
  const bool compressed = compression_of(log_bytes) != Compression::kNone;
  FUZZ_CHECK(lines.reached_end() ||
                 (compressed && lines.read_failed() && lines.error()->error_number == EBADMSG),
             "a log in memory was not read to its end");
}

}  // namespace

// A freed block waits in the address sanitizer's quarantine before it is
// handed out again, so that a use after the free is caught. One input
// allocates well under a megabyte, so 16 MiB still catches every use after a
// free within an input and for many inputs after; the default of 256 MiB
// makes most blocks fresh pages, and their faults a fifth of the run's time.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryFileSystem files;
  const std::string& log_bytes = files.files["fuzz.log"] =
      expand_input(data, size, kMostLogBytes);
  // A whole run of pav, which reads so small a log as one chunk on one
  // thread.
  char program[] = "pav";
  char log_switch[] = "-l";
  char log_name[] = "fuzz.log";
  char* argv[] = {program, log_switch, log_name, nullptr};
  StringSink run_text;
  Console run_console(run_text);
  const int status = run_pav(3, argv, files, run_console);

  // The same steps on the log cut into tiny chunks read in small blocks must
  // give the very same lines, status and files: tiny chunks try every cut of
  // a line. (The pool, whose threads cost more to start than the rest of an
  // input's run, has the reader's target.) A long log gets chunks of a few
  // hundredths of it, so that one input stays well inside the time limit,
  // and blocks of a hundredth of it. The blocks' sizes run through another
  // prime than the chunks', so that every pair is met; a block of a few bytes
  // makes a piece cost a read and a move of the bytes kept for every few of
  // its bytes, so most blocks are a few dozen bytes.
  std::size_t chunk = 1 + size % 61;
  if (log_bytes.size() / chunk > kMostChunks) chunk = log_bytes.size() / kMostChunks + 1;
  std::size_t block = chunk <= 61 ? 1 + size % 53 : 0;
  if (block != 0 && log_bytes.size() / block > kMostBlocks) {
    block = log_bytes.size() / kMostBlocks + 1;
  }
  MemoryFileSystem cut_files;
  cut_files.files["fuzz.log"] = log_bytes;
  StringSink cut_text;
  Console cut_console(cut_text);
  OpenedLog log = open_log(cut_files, "fuzz.log", ReadOptions{1, chunk, block, 1});
  FUZZ_CHECK(log.records != nullptr, "the log in memory does not open");
  ExtractedCalls calls = read_calls(log, cut_console);
  check_read_to_end(*log.records, log_bytes);
  log.records.reset();
  const int cut_status = write_outputs(calls, cut_files, cut_console);
  FUZZ_CHECK(cut_status == status, "chunks give another exit status");
  FUZZ_CHECK(cut_files.files == files.files, "chunks give other files");
  FUZZ_CHECK(run_text.text().ends_with(cut_text.text()), "chunks give other lines");

  // Damaged compressed data is a read error: status 3, and no file written.
  if (calls.read_error) {
    FUZZ_CHECK(status == 3, "a read error does not end with status 3");
    FUZZ_CHECK(files.files.count("pav.dat") == 0 && files.files.count("PAV.DLY") == 0,
               "a read error wrote a file");
    return 0;
  }
  // Files in memory give no read or write error, so 3 is a finding.
  FUZZ_CHECK(status == 0 || status == 4, "exit status is neither 0 nor 4");
  FUZZ_CHECK((status == 4) == (calls.not_counted > 0), "status 4 without a full table, or none");
  const long attempts = calls.count;
  FUZZ_CHECK(calls.not_counted == 0 || attempts == kCallTableLimit,
             "attempts were dropped before the table was full");
  check_data_file(files, attempts);
  check_report(files);
  return 0;
}
