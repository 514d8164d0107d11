// Fuzz target: any bytes as the log of a whole run of pav, in a private
// temporary folder, with the invariants of its exit status, pav.dat and
// PAV.DLY checked after every run.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "calls/call_sort.h"
#include "calls/call_table.h"
#include "fuzz/fuzz_support.h"
#include "log/compression.h"
#include "log/extraction.h"
#include "log/open_log.h"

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

void check_data_file(long attempts) {
  const std::string data = read_whole_file("pav.dat");
  if (attempts == 0) {
    FUZZ_CHECK(!file_exists("pav.dat"), "pav.dat written although no attempt was found");
    return;
  }
  FUZZ_CHECK(file_exists("pav.dat"), "no pav.dat although attempts were found");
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

void check_report() {
  FUZZ_CHECK(file_exists("PAV.DLY"), "no PAV.DLY");
  const std::string report = read_whole_file("PAV.DLY");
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

bool same_stamp(const Stamp& a, const Stamp& b) {
  return a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

bool same_call(const CallRecord& a, const CallRecord& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node && same_stamp(a.start, b.start) &&
         same_stamp(a.end, b.end) && a.duration == b.duration && a.count == b.count &&
         a.result == b.result;
}

// The most chunks a log is cut into.
constexpr std::size_t kMostChunks = 400;

// A chunk larger than any input: the whole log in one.
constexpr std::size_t kWholeLog = std::size_t{1} << 30;

// Extracts the calls; read_failed tells whether the read failed, which only
// a compressed log's damaged data may make it do, with EBADMSG.
ExtractedCalls extract_from(const char* name, ReadOptions options, bool& read_failed) {
  OpenedLog log = open_log(name, options);
  FUZZ_CHECK(log.lines != nullptr, "the log written just now does not open");
  ExtractedCalls calls = extract_calls(*log.lines, log.first_stamp);
  read_failed = log.lines->read_failed();
  FUZZ_CHECK(log.lines->reached_end() || (read_failed && log.lines->error_number() == EBADMSG),
             "a log in a private folder was not read to its end");
  return calls;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_private_folder("pav-fuzz-run");
  // The console is not checked here; keep it off the fuzzer's output.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string log_bytes = expand_input(data, size);
  write_whole_file("fuzz.log", log_bytes);
  std::remove("pav.dat");
  std::remove("PAV.DLY");
  // What the extraction finds, told apart from what the run then writes,
  // with the log read as one chunk on one thread.
  bool read_failed = false;
  const ExtractedCalls calls =
      extract_from("fuzz.log", ReadOptions{1, kWholeLog, 64 * 1024, 1}, read_failed);
  FUZZ_CHECK(!read_failed || compression_of(log_bytes) != Compression::kNone,
             "a log that is not compressed failed to be read");
  // Cut into tiny chunks, read in tiny blocks by several threads, the log
  // must give the very same. A long log gets chunks of a few hundredths of
  // it, so that one input stays well inside the time limit.
  std::size_t chunk = 1 + size % 61;
  if (log_bytes.size() / chunk > kMostChunks) chunk = log_bytes.size() / kMostChunks + 1;
  const std::size_t block = chunk <= 61 ? 1 + size % 7 : 0;
  bool cut_read_failed = false;
  const ExtractedCalls cut = extract_from("fuzz.log", ReadOptions{3, chunk, block, 1}, cut_read_failed);
  FUZZ_CHECK(cut_read_failed == read_failed, "chunks fail the read otherwise");
  FUZZ_CHECK(cut.count == calls.count && cut.not_counted == calls.not_counted,
             "chunks give another count");
  FUZZ_CHECK(cut.table.size() == calls.table.size(), "chunks give another table");
  for (std::size_t i = 0; i < calls.table.size(); ++i) {
    FUZZ_CHECK(same_call(cut.table[i], calls.table[i]), "chunks give other records");
  }
  FUZZ_CHECK(same_stamp(cut.period.first, calls.period.first) &&
                 same_stamp(cut.period.last, calls.period.last),
             "chunks give another period");

  char program[] = "pav";
  char log_switch[] = "-l";
  char log_name[] = "fuzz.log";
  char* argv[] = {program, log_switch, log_name, nullptr};
  const int status = run_pav(3, argv);
  std::fflush(stdout);

  // Damaged compressed data is a read error: status 3, and no file written.
  if (read_failed) {
    FUZZ_CHECK(status == 3, "a read error does not end with status 3");
    FUZZ_CHECK(!file_exists("pav.dat") && !file_exists("PAV.DLY"), "a read error wrote a file");
    return 0;
  }
  // A good private folder gives no read or write error, so 3 is a finding.
  FUZZ_CHECK(status == 0 || status == 4, "exit status is neither 0 nor 4");
  FUZZ_CHECK((status == 4) == (calls.not_counted > 0), "status 4 without a full table, or none");
  const long attempts = calls.count;
  FUZZ_CHECK(calls.not_counted == 0 || attempts == kCallTableLimit,
             "attempts were dropped before the table was full");
  check_data_file(attempts);
  check_report();
  return 0;
}
