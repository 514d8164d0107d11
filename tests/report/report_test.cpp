// Whole reports: files from logs compared byte for byte with fixtures, the
// placement of rows and blank rows in the walk, and reports that cannot be
// written.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "report/report.h"
#include "support/call_text.h"
#include "support/capture.h"
#include "support/memory_file_system.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// The report of the first n records, written to a file in memory; written
// says whether it was written whole.
std::string report_of(const CallRecord* table, std::int16_t n, bool* written = nullptr) {
  MemoryFileSystem files;
  OutputFile report = open_output(files, "PAV.DLY");
  // The zeroed Period has month 0, which is why the heading in the tests reads 00 Jan 00:00:00 at
  // both ends.
  write_report(report, table, n, Period{});
  // close_output returns true on failure, hence the negation. The bytes are taken from the file
  // system only after the close.
  const bool whole = !close_output(report);
  if (written != nullptr) *written = whole;
  return files.files["PAV.DLY"];
}

// A log fixture, the report expected from it, and the number of merged records the program should
// announce. With merged at 0 the announcement is not checked.
struct ReportCase {
  const char* log;
  const char* report;
  int merged;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.log; }

class ReportFromLog : public testing::TestWithParam<ReportCase> {};

// Runs the real program in a scratch folder, so the whole path from log to PAV.DLY is covered, and
// compares the bytes unchanged, line ends included.
TEST_P(ReportFromLog, MatchesTheFixture) {
  ScratchDir dir;
  write_file(dir.path / "test.log", read_fixture(GetParam().log));
  const PavRun run = run_pav_binary(dir.path, {"-l", "test.log"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(dir.path / "PAV.DLY"), read_fixture(GetParam().report));
  if (GetParam().merged > 0) {
    EXPECT_NE(run.output.find("Writing " + std::to_string(GetParam().merged) + " merged"),
              std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReportFromLog,
                         testing::Values(ReportCase{"report_example.log", "report_example.dly", 4},
                                         ReportCase{"report_example_7th.log",
                                                    "report_example_7th.dly", 4},
                                         ReportCase{"no_calls.log", "no_calls.dly", 0}));

// Runs the action with the current folder set to the given one.
template <typename Action>
void in_folder(const fs::path& folder, Action action) {
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  action();
  fs::current_path(before);
}

// The report's lines below the heading, with the indent and line end cut, the
// light vertical shown as | and every other frame byte as =.
std::vector<std::string> rows_of(const std::string& report) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (int line = 0; start < report.size(); ++line) {
    // Relies on every line, the last one included, ending in CR LF, because the next line is taken
    // to start two bytes after the match.
    const std::size_t end = report.find("\r\n", start);
    std::string text = report.substr(start, end - start);
    start = end + 2;
    // Skips the three lines of title text and the six of the column heading. This must come before
    // the indent is cut: the third line is empty, and substr(3) would throw on it.
    if (line < 9) continue;
    text = text.substr(3);
    for (char& c : text) {
      if (c == '\xB3') {
        // The cast matters where char is signed: frame bytes such as \xCD would be negative there
        // and never reach 0x80.
        c = '|';
      } else if (static_cast<unsigned char>(c) >= 0x80) {
        c = '=';
      }
    }
    rows.push_back(text);
  }
  return rows;
}

// A record for node 1:1/node. Only the hour, minute and second of clock count, as its month and
// day are overwritten. Months count from 0, so 2 is March. The end stamp stays zero.
CallRecord head(int node, int month, int day, int result, int count, std::int32_t duration,
                Stamp clock = {}) {
  clock.month = static_cast<std::uint8_t>(month);
  clock.day = static_cast<std::uint8_t>(day);
  CallRecord record = make_call(1, 1, node, clock, {}, result);
  record.count = static_cast<std::int16_t>(count);
  record.duration = duration;
  return record;
}

TEST(WriteReport, PlacesRowsAndBlankRows) {
  // The order of the records matters, since the report walks the table as it stands and does not
  // gather a node's scattered rows. The fourth record has count 0, so its 30 seconds must show up
  // nowhere: No Answer stays at 70 seconds, or 00:01:10.
  const CallRecord table[] = {
      head(1, 2, 31, 2, 1, 10),
      head(1, 3, 1, 2, 1, 20),
      head(1, 3, 1, 3, 2, 70),
      head(1, 3, 1, 3, 0, 30),  // folded into the one before: no row, no total
      head(1, 3, 2, 1, 1, 999, {0, 0, 0, 1, 0}),
      head(2, 3, 2, 2, 1, 5),
      head(3, 3, 3, 0, 1, 50),
      head(1, 3, 3, 2, 1, 7),  // the first node again, apart from its other rows
  };
  bool written = false;
  const std::string report = report_of(table, 8, &written);
  EXPECT_TRUE(written);
  const std::string top =
      "                      Tallimor for\r\n"
      "                    00 Jan 00:00:00 thru 00 Jan 00:00:00\r\n\r\n";
  EXPECT_EQ(report.substr(0, top.size()), top);
  // Shares in a node's rows are of that node's total: 1:1/1 has 1 + 1 + 2 + 1 = 5 attempts, so one
  // Busy is 20.00. An address, month or day is printed only where it changes. A change of day adds
  // a blank row even between nodes, so two stand between 1:1/2 and 1:1/3 but one between 1:1/3 and
  // 1:1/1, which share a day. A Connect row takes its time from the start clock, not from the
  // duration of 999, and an unknown result shows no time.
  EXPECT_EQ(rows_of(report), (std::vector<std::string>{
      "|1:1/1          Mar   31  Busy                     1   20.00  00:00:10|",
      "|                                                                     |",
      "|               Apr    1  Busy                     1   20.00  00:00:20|",
      "|                         No Answer                2   40.00  00:01:10|",
      "|                                                                     |",
      "|                      2  Connect                  1   20.00  00:01:00|",
      "|                                                                     |",
      "|                         *Total Attempts*         5                  |",
      "|                                                                     |",
      "|1:1/2          Apr    2  Busy                     1  100.00  00:00:05|",
      "|                                                                     |",
      "|                         *Total Attempts*         1                  |",
      "|                                                                     |",
      "|                                                                     |",
      "|1:1/3          Apr    3  *Unknown Result Type*    1  100.00          |",
      "|                                                                     |",
      "|                         *Total Attempts*         1                  |",
      "|                                                                     |",
      "|1:1/1          Apr    3  Busy                     1  100.00  00:00:07|",
      "|                                                                     |",
      "|                         *Total Attempts*         1                  |",
      "|                                                                     |",
      "=======================================================================",
      "|     Totals for Period   *Unknown Result Type*    1   12.50          |",
      "|                         Connect                  1   12.50  00:01:00|",
      "|                         Busy                     4   50.00  00:00:42|",
      "|                         No Answer                2   25.00  00:01:10|",
      "|                         No Carrier               0     .00  00:00:00|",
      "|                         No Dialtone              0     .00  00:00:00|",
      "|                         Incoming call            0     .00  00:00:00|",
      "|                         Other node sending       0     .00  00:00:00|",
      "|                                                                     |",
      "|                         *Total Attempts*         8                  |",
      "=======================================================================",
  }));
}

// The same cut as in the time cell's own test, but through the whole report: hours above 99 push
// out the last digit of the seconds and leave the border in place.
TEST(WriteReport, LongConnectTimesAreCutToTheCell) {
  const CallRecord table[] = {head(1, 2, 5, 1, 1, 0, {0, 0, 123, 45, 6})};
  const std::vector<std::string> rows = rows_of(report_of(table, 1));
  EXPECT_EQ(rows[0], "|1:1/1          Mar    5  Connect                  1  100.00  123:45:0|");
}

// The sum runs from the given record until the address changes or the end pointer is reached, the
// end itself not included. From the first record it is 2 + 0 + 3 = 5, with the zero count adding
// nothing. With the end at table + 1 only the first 2 is counted.
TEST(NodeAttempts, StopsAtTheNextAddress) {
  const CallRecord table[] = {head(1, 2, 5, 1, 2, 0), head(1, 2, 5, 2, 0, 0),
                              head(1, 2, 6, 2, 3, 0), head(2, 2, 6, 2, 4, 0)};
  EXPECT_EQ(node_attempts(table, table + 4), 5);
  EXPECT_EQ(node_attempts(table + 3, table + 4), 4);
  EXPECT_EQ(node_attempts(table, table + 1), 2);
}

// Each node total is added to the period's, 1 + 10 = 11, and then set to zero, so that the next
// node starts afresh and nothing is counted twice.
TEST(FoldNodeTotals, MovesNodeTotalsIntoThePeriod) {
  std::int32_t period_counts[3] = {1, 2, 3};
  std::int32_t node_counts[3] = {10, 20, 30};
  std::int32_t period_seconds[3] = {4, 5, 6};
  std::int32_t node_seconds[3] = {40, 50, 60};
  fold_node_totals(period_counts, node_counts, period_seconds, node_seconds, 3);
  EXPECT_EQ(std::vector<int>(period_counts, period_counts + 3), (std::vector<int>{11, 22, 33}));
  EXPECT_EQ(std::vector<int>(period_seconds, period_seconds + 3), (std::vector<int>{44, 55, 66}));
  EXPECT_EQ(std::vector<int>(node_counts, node_counts + 3), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(std::vector<int>(node_seconds, node_seconds + 3), (std::vector<int>{0, 0, 0}));
}

TEST(WriteReport, ReportThatCannotBeCreated) {
  ScratchDir dir;
  write_file(dir.path / "quiet.log", read_fixture("no_calls.log"));
  // A folder with the report's name makes the open fail with error 21 even when the tests run as
  // root, which a read-only file would not.
  fs::create_directory(dir.path / "PAV.DLY");
  const PavRun run = run_pav_binary(dir.path, {"-l", "quiet.log"});
  EXPECT_EQ(run.status, 5);
  // The whole output is compared, which also shows that the log is processed before the report is
  // opened, and that no merged records are announced for a log without calls.
  EXPECT_EQ(run.output, banner() +
                            "Begin Binkley log processing\nEnd Binkley log processing\n\n"
                            "Error 21 opening PAV.DLY: Is a directory\n\n");
}

TEST(WriteReport, ReportOnAFullDevice) {
#ifdef _WIN32
  // GTEST_SKIP returns from the test, so the lines below do not run on Windows.
  GTEST_SKIP() << "Windows has no device that is always full";
#endif
  ScratchDir dir;
  write_file(dir.path / "test.log", read_fixture("report_example.log"));
  // /dev/full can be opened, but writes to it fail with error 28, so this reaches the write error
  // and not the open error.
  fs::create_symlink("/dev/full", dir.path / "PAV.DLY");
  const PavRun run = run_pav_binary(dir.path, {"-l", "test.log"});
  EXPECT_EQ(run.status, 5);
  const std::string tail =
      "Writing 4 merged records\nError 28 writing PAV.DLY: No space left on device\n\n";
  // Guards the subtraction below, which is unsigned and would wrap if the output were shorter than
  // the tail.
  ASSERT_GE(run.output.size(), tail.size());
  EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
  // The failed report must not cost the merged data: pav.dat still has its full size.
  EXPECT_EQ(fs::file_size(dir.path / "pav.dat"), 120u);
}

TEST(WriteReport, FullTableIsWrittenQuickly) {
  std::vector<CallRecord> table;
  // 32767 is the largest count the 16-bit n can hold. The node changes every 40 records, the month
  // every 8 and the day at each one, and the results run through all eight types, so the walk
  // meets its branches often. With a count of 1 each, the period total is 32767 and still fits in
  // 16 bits.
  for (int i = 0; i < 32767; ++i) {
    table.push_back(head(i / 40, i / 8 % 12, 1 + i % 28, i % 8, 1, i, {0, 0, 0, 1, 7}));
  }
  const auto started = std::chrono::steady_clock::now();
  const std::string report = report_of(table.data(), 32767);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  // A row takes 3 bytes of indent, 71 of text and 2 of line end, 76 in all. Every record gives at
  // least one row, and the headings, blank rows and totals come on top.
  EXPECT_GT(report.size(), 32767u * 76u);
  // No pathological slowdown, on a slow board under any sanitizer or emulator too.
  EXPECT_LT(std::chrono::duration<double>(elapsed).count(), 5.0);
}

}  // namespace
