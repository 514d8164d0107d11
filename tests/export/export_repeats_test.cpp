// pav-export on inputs that hold the same records more than once: a file
// named twice, a log read again the next day, a day split over two files by
// a rotated log, one file that repeats several. Every attempt counts once in
// every format, and standard error says which file repeated which.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/call_text.h"
#include "support/export_run.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Runs pav-export over small sets of input files and checks that a record held by an earlier input
// adds its attempts once. Each case is bytes to write, inputs to name on the command line, the
// attempts expected and the exact text of standard error. The bytes come from records built in
// memory or from pav run on a made-up log. Every case goes through CSV, JSON, JSON lines and HTML,
// and each output is reduced to one total, so the formats are held to the same number and the same
// warnings.
CallRecord busy_at(int node, int hour, std::int16_t count) {
  // Equal arguments give equal bytes, which the cases rely on for their repeats. Another node,
  // hour or count gives a different record. Months count from 0, so 5 is June.
  CallRecord record = make_call(1, 2, node, {5, 1, static_cast<std::uint8_t>(hour), 0, 0},
                                {5, 1, static_cast<std::uint8_t>(hour), 0, 20}, 2);
  record.count = count;
  record.duration = 20;
  return record;
}

// The attempts of every "count" field of the JSON objects.
std::int64_t json_counts(const std::string& json) {
  std::int64_t sum = 0;
  const std::string field = "\"count\": ";
  // The step past the field's name keeps the next search from finding the same match again. The
  // number ends at the first character that is no digit, so the comma after it needs no handling.
  for (std::size_t at = 0; (at = json.find(field, at)) != std::string::npos; at += field.size()) {
    sum += std::stoll(json.substr(at + field.size()));
  }
  return sum;
}

// The attempts of the CSV's count column, the ninth.
std::int64_t csv_counts(const std::string& csv) {
  std::int64_t sum = 0;
  // Rows start after the header's CR LF. Each row must end in CR LF too, as the step to the next
  // one is the end found plus 2.
  const std::size_t header_end = csv.find("\r\n") + 2;
  for (std::size_t line = header_end; line < csv.size(); line = csv.find("\r\n", line) + 2) {
    std::size_t at = line;
    // Eight commas stand before the ninth column. In "1:2/3,1,2,3,Jun,1,Busy,2,5,20" the position
    // ends on "5,20", which reads as 5. This holds while none of the first eight fields has a
    // comma of its own.
    for (int comma = 0; comma < 8; ++comma) at = csv.find(',', at) + 1;
    sum += std::stoll(csv.substr(at));
  }
  return sum;
}

// The first of the files also serves as standard input, for cases that name "-". The attempts are
// the sum of the counts left after repeats are dropped, not a number of records. The warnings are
// all of standard error, so an empty text means that nothing may be said.
struct RepeatCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  std::vector<std::string> inputs;
  std::int64_t attempts;
  std::string warnings;
};

// The log of a day: one busy and one connected attempt of each node given.
std::string day_log(const char* day, const std::vector<int>& nodes) {
  std::string log;
  log += log_line(std::string(day) + " 08:00:00", "begin, version 2.60");
  // Each node gives two records, as its attempts differ in outcome: two nodes make four records,
  // one node makes two.
  for (int node : nodes) {
    const std::string address = "1:100/" + std::to_string(node);
    log += log_line(std::string(day) + " 09:00:00", "Processing node " + address);
    log += log_line(std::string(day) + " 09:00:20", "BUSY");
    log += log_line(std::string(day) + " 09:00:21", "End of connection attempt");
    log += log_line(std::string(day) + " 10:00:00", "Processing node " + address);
    log += log_line(std::string(day) + " 10:00:30", "CONNECT 9600");
    log += log_line(std::string(day) + " 10:00:40", "Session With " + address + " Time: 00:01:00");
    log += log_line(std::string(day) + " 10:02:00", "End of connection attempt");
  }
  return log;
}

// pav.dat of a log, as pav writes it.
std::string pav_dat_of(const std::string& log) {
  // A folder for each call keeps the pav.dat of one log apart from that of another.
  ScratchDir dir;
  write_file(dir.path / "binkley.log", log);
  EXPECT_EQ(run_pav_binary(dir.path, {"-l", "binkley.log"}).status, 0);
  return read_file(dir.path / "pav.dat");
}

TEST(PavExportRepeats, EachAttemptCountsOnceInEveryFormat) {
  // Two records with 2 + 1 = 3 attempts; b below is one record with 4.
  const std::string a = record_bytes(busy_at(3, 9, 2)) + record_bytes(busy_at(4, 9, 1));
  const std::string b = record_bytes(busy_at(5, 9, 4));
  // The same node, date and outcome at another hour: the rest of a day.
  const std::string rest_of_day = record_bytes(busy_at(3, 11, 3));
  const std::string day1 = day_log("01 Jun", {1, 2});
  const std::string day2 = day_log("02 Jun", {1});
  const std::string twice = record_bytes(busy_at(3, 9, 2)) + record_bytes(busy_at(3, 9, 2));
  // Changed in the bytes, so that everything in front of the last field stays equal to the record
  // it is compared with.
  std::string outcome_changed = record_bytes(busy_at(3, 9, 2));
  outcome_changed[28] = 3;  // No Answer for Busy
  // A record is looked up in earlier inputs, never in its own, and every copy of a match is
  // dropped, even where the earlier input held it once. In the last case c.dat has four records:
  // two are in a.dat, one is in b.dat and one is new. The second b.dat is told as a repeat of the
  // first b.dat, not of c.dat, and the sum is 3 + 4 + 3 = 10.
  const RepeatCase cases[] = {
      {"one file named twice", {{"a.dat", a}}, {"a.dat", "a.dat"}, 3,
       "pav-export: a.dat: 2 of 2 records repeat a.dat; counted once\n"},
      {"a log not rotated, read on two days",
       {{"d1.dat", pav_dat_of(day1)}, {"d2.dat", pav_dat_of(day1 + day2)}},
       {"d1.dat", "d2.dat"}, 6,
       "pav-export: d2.dat: 4 of 6 records repeat d1.dat; counted once\n"},
      {"a day split over two files by a rotated log",
       {{"a.dat", a}, {"b.dat", rest_of_day}}, {"a.dat", "b.dat"}, 6, ""},
      {"the same pav.dat archived twice, from standard input too",
       {{"a.dat", a}, {"copy.dat", a}}, {"a.dat", "copy.dat", "-"}, 3,
       "pav-export: copy.dat: 2 of 2 records repeat a.dat; counted once\n"
       "pav-export: standard input: 2 of 2 records repeat a.dat; counted once\n"},
      {"a record that differs only in its count is another record",
       {{"a.dat", record_bytes(busy_at(3, 9, 2))}, {"b.dat", record_bytes(busy_at(3, 9, 5))}},
       {"a.dat", "b.dat"}, 7, ""},
      {"a record that differs only in its outcome, the last field, is another record",
       {{"a.dat", record_bytes(busy_at(3, 9, 2))}, {"b.dat", outcome_changed}},
       {"a.dat", "b.dat"}, 4, ""},
      {"records repeated within one input are not repeats",
       {{"twice.dat", twice}}, {"twice.dat"}, 4, ""},
      {"records repeated within one input that an earlier input held",
       {{"a.dat", a}, {"twice.dat", twice}}, {"a.dat", "twice.dat"}, 3,
       "pav-export: twice.dat: 2 of 2 records repeat a.dat; counted once\n"},
      {"a file that holds one record twice, named twice",
       {{"twice.dat", twice}}, {"twice.dat", "twice.dat"}, 4,
       "pav-export: twice.dat: 2 of 2 records repeat twice.dat; counted once\n"},
      {"a record repeated within the later input and of the earlier one",
       {{"a.dat", a}, {"b.dat", b + b + record_bytes(busy_at(3, 9, 2))}}, {"a.dat", "b.dat"}, 11,
       "pav-export: b.dat: 1 of 3 records repeat a.dat; counted once\n"},
      {"one file that repeats two earlier ones, each record told once",
       {{"a.dat", a}, {"b.dat", b}, {"c.dat", b + a + rest_of_day}},
       {"a.dat", "b.dat", "c.dat", "b.dat"}, 10,
       "pav-export: c.dat: 2 of 4 records repeat a.dat; counted once\n"
       "pav-export: c.dat: 1 of 4 records repeat b.dat; counted once\n"
       "pav-export: b.dat: 1 of 1 records repeat b.dat; counted once\n"},
  };
  for (const RepeatCase& c : cases) {
    ScratchDir dir;
    for (const auto& [name, bytes] : c.files) write_file(dir.path / name, bytes);
    const std::string stdin_file = (dir.path / c.files.front().first).string();
    std::vector<std::string> csv_arguments = c.inputs;
    // With no format named, the export to standard output is CSV.
    const ExportRun csv = run_export(dir.path, csv_arguments, stdin_file);
    EXPECT_EQ(csv.status, 0) << c.what;
    EXPECT_EQ(csv.err, c.warnings) << c.what;
    EXPECT_EQ(csv_counts(csv.out), c.attempts) << c.what << "\n" << csv.out;
    // Both JSON forms write the count field alike, so one reader sums them.
    for (const char* format : {"--format=json", "--format=jsonl"}) {
      std::vector<std::string> arguments = {format};
      arguments.insert(arguments.end(), c.inputs.begin(), c.inputs.end());
      const ExportRun json = run_export(dir.path, arguments, stdin_file);
      EXPECT_EQ(json.err, c.warnings) << c.what << format;
      EXPECT_EQ(json_counts(json.out), c.attempts) << c.what << format;
    }
    std::vector<std::string> page_arguments = {"--format=html"};
    page_arguments.insert(page_arguments.end(), c.inputs.begin(), c.inputs.end());
    const ExportRun page = run_export(dir.path, page_arguments, stdin_file);
    EXPECT_EQ(page.err, c.warnings) << c.what;
    // The page gives its total in words. Each case has more than one attempt and fewer than 1,000,
    // so the plural and the plain digits match.
    EXPECT_NE(page.out.find("<span id=\"attempts\">" + std::to_string(c.attempts) + " attempts"),
              std::string::npos)
        << c.what;
  }
}

}  // namespace
