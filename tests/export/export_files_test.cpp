// pav-export on the real binary with several files, its command-line habits,
// inputs that are bad or endless, and an output that is its own input.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "calls/data_file.h"
#include "support/call_text.h"
#include "support/export_run.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

CallRecord busy(int node, int day, std::int16_t count, std::int32_t seconds) {
  CallRecord record = make_call(1, 2, node, {0, static_cast<std::uint8_t>(day), 9, 0, 0},
                                {0, static_cast<std::uint8_t>(day), 9, 0, 0}, 2);
  record.count = count;
  record.duration = seconds;
  return record;
}

constexpr char kHeader[] =
    "address,zone,net,node,month,day,outcome,result,count,seconds,time,file,system,location,listed\r\n";

// Sets the file's modification time to noon, local time, of the day.
void set_noon(const fs::path& file, int year, int month, int day) {
  std::tm noon{};
  noon.tm_year = year - 1900;
  noon.tm_mon = month - 1;
  noon.tm_mday = day;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const auto time = std::chrono::system_clock::from_time_t(std::mktime(&noon));
  fs::last_write_time(file, std::chrono::file_clock::from_sys(time));
}

// Rows follow the files in the order given; the page sums the same node,
// date and outcome across them.
TEST(PavExportFiles, RowsInFileOrderAndSumsOnThePage) {
  ScratchDir dir;
  write_file(dir.path / "a.dat", record_bytes(busy(3, 1, 2, 10)) + record_bytes(busy(4, 1, 1, 5)));
  write_file(dir.path / "b.dat", record_bytes(busy(3, 1, 3, 20)));
  write_file(dir.path / "c.dat", record_bytes(busy(3, 1, 1, 30)));
  const std::string a_rows = "1:2/3,1,2,3,Jan,1,Busy,2,2,10,00:00:10,a.dat,,,\r\n"
                             "1:2/4,1,2,4,Jan,1,Busy,2,1,5,00:00:05,a.dat,,,\r\n";
  const std::string b_row = "1:2/3,1,2,3,Jan,1,Busy,2,3,20,00:00:20,b.dat,,,\r\n";
  EXPECT_EQ(run_export(dir.path, {"a.dat", "b.dat"}).out, kHeader + a_rows + b_row);
  EXPECT_EQ(run_export(dir.path, {"b.dat", "a.dat"}).out, kHeader + b_row + a_rows);
  const ExportRun json = run_export(dir.path, {"--format=json", "a.dat", "b.dat", "c.dat"});
  EXPECT_EQ(json.status, 0);
  std::size_t objects = 0;
  for (std::size_t at = 0; (at = json.out.find("{\"address\"", at)) != std::string::npos; ++at) {
    ++objects;
  }
  EXPECT_EQ(objects, 4u);

  const ExportRun page = run_export(dir.path, {"--format=html", "a.dat", "b.dat", "c.dat"});
  EXPECT_EQ(page.status, 0);
  EXPECT_NE(page.out.find("<span id=\"attempts\">7 attempts</span> to 2 nodes, read from 3 "
                          "files, a.dat to c.dat."),
            std::string::npos);
  EXPECT_NE(page.out.find("<tr data-result=\"2\"><td data-field=\"outcome\">"), std::string::npos);
  EXPECT_NE(page.out.find("<td data-field=\"count\">7</td><td data-field=\"share\">100.00</td>"
                          "<td data-field=\"time\">00:01:05</td>"),
            std::string::npos);
  // Node 1:2/3 sums 2 + 3 + 1 attempts from the three files.
  EXPECT_NE(page.out.find("<td data-field=\"address\">1:2/3</td><td data-field=\"attempts\">6"),
            std::string::npos);
}

// A bad file among several is named in its line, and nothing is written:
// neither to standard output nor over an earlier file, in any format. The
// first file's rows (about 150 KB of CSV) would fill the output's first
// pieces, were the files not checked before anything is written. A file
// whose length is not a whole number of records gets the length line, even
// when its first record is bad too.
TEST(PavExportFiles, BadSecondFileIsNamedAndNothingIsWritten) {
  ScratchDir dir;
  std::string many;
  for (int i = 0; i < 3000; ++i) many += record_bytes(busy(1 + i % 1000, 1 + i / 1000, 2, 10));
  write_file(dir.path / "a.dat", many);
  write_file(dir.path / "b.dat", record_bytes(busy(3, 1, 1, 10)) + record_bytes(busy(3, 2, 0, 10)));
  write_file(dir.path / "c.dat", record_bytes(busy(3, 1, 2, 10)) + "xy");
  write_file(dir.path / "d.dat", record_bytes(busy(3, 1, 0, 10)) + "xy");
  write_file(dir.path / "out.csv", "earlier export");
  const std::pair<const char*, const char*> bad[] = {
      {"b.dat", "pav-export: b.dat: record 2: count 0 is below 1\n"},
      {"c.dat", "pav-export: c.dat: 32 bytes is not a whole number of 30-byte records\n"},
      {"d.dat", "pav-export: d.dat: 32 bytes is not a whole number of 30-byte records\n"},
      {"none.dat", "pav-export: cannot open none.dat: No such file or directory\n"}};
  for (const auto& [second, message] : bad) {
    for (const char* format : {"csv", "json", "html"}) {
      const std::string format_option = std::string("--format=") + format;
      ExportRun run = run_export(dir.path, {format_option, "a.dat", second, "a.dat"});
      EXPECT_EQ(run.status, 1) << second << format;
      EXPECT_EQ(run.err, message) << format;
      EXPECT_EQ(run.out.size(), 0u) << second << format;
      run = run_export(dir.path, {format_option, "-o", "out.csv", "a.dat", second});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(read_file(dir.path / "out.csv"), "earlier export") << second << format;
    }
  }
}

// An endless input is read record by record: its first record is bad, and
// the run says so at once instead of reading on.
TEST(PavExportFiles, DevZeroHasABadFirstRecord) {
  ScratchDir dir;
  for (const char* format : {"--format=csv", "--format=json", "--format=html"}) {
    const ExportRun run = run_export(dir.path, {format, "/dev/zero"});
    EXPECT_EQ(run.status, 1) << format;
    EXPECT_EQ(run.err, "pav-export: /dev/zero: record 1: count 0 is below 1\n") << format;
    EXPECT_EQ(run.out, "");
  }
}

struct CommandLineCase {
  std::vector<std::string> arguments;
  int status;
  std::string first_error_line;  // empty when the run succeeds
  std::string output_start;      // of standard output, or of the file "written"
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
  for (const std::string& argument : c.arguments) *os << argument << ' ';
}

class PavExportCommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(PavExportCommandLine, TakesTheHabitsOfTheCommandLine) {
  const CommandLineCase& c = GetParam();
  ScratchDir dir;
  write_file(dir.path / "pav.dat", record_bytes(busy(3, 1, 2, 10)));
  const ExportRun run = run_export(dir.path, c.arguments);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
            c.first_error_line.empty() ? "" : c.first_error_line + "\n");
  if (c.status == 2) {
    EXPECT_EQ(run.err.substr(run.err.find('\n') + 1),
              "Try 'pav-export --help' for more information.\n");
  }
  const std::string written = fs::exists(dir.path / "written") ? read_file(dir.path / "written")
                                                                : run.out;
  EXPECT_EQ(written.substr(0, c.output_start.size()), c.output_start);
  if (c.status != 0) {
    EXPECT_EQ(run.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PavExportCommandLine,
    testing::Values(
        CommandLineCase{{"-o", "-"}, 0, "", "address,zone"},
        CommandLineCase{{"-o", "-", "--format=json"}, 0, "", "[\n  {"},
        CommandLineCase{{"--output=-", "-f", "HTML"}, 0, "", "<!DOCTYPE html>"},
        CommandLineCase{{"--format=CSV"}, 0, "", "address,zone"},
        CommandLineCase{{"--format=Json"}, 0, "", "[\n  {"},
        CommandLineCase{{"-o", "/dev/stdout"}, 0, "", "address,zone"},
        CommandLineCase{{"-o", "report.txt"}, 2,
                        "pav-export: cannot tell the format of report.txt; give --format", ""},
        CommandLineCase{{"-o", "report"}, 2,
                        "pav-export: cannot tell the format of report; give --format", ""},
        CommandLineCase{{"-o", "json"}, 2,
                        "pav-export: cannot tell the format of json; give --format", ""},
        CommandLineCase{{"--bogus"}, 2, "pav-export: unknown option '--bogus'", ""},
        CommandLineCase{{"--bogus=3"}, 2, "pav-export: unknown option '--bogus'", ""},
        CommandLineCase{{"-x"}, 2, "pav-export: unknown option '-x'", ""},
        CommandLineCase{{"--format"}, 2, "pav-export: option '--format' needs a value", ""},
        CommandLineCase{{"-o"}, 2, "pav-export: option '-o' needs a value", ""},
        CommandLineCase{{"--format=XML"}, 2,
                        "pav-export: the format must be csv, json, jsonl or html", ""},
        CommandLineCase{{"--format=JSONL"}, 0, "", "{\"address\": \"1:2/3\""},
        CommandLineCase{{"--date=2027-01-01", "--format=html"}, 0, "", "<!DOCTYPE html>"},
        CommandLineCase{{"--date=2027-01-01"}, 2,
                        "pav-export: --date dates a page or the files added by --into: rows "
                        "have no date",
                        ""},
        CommandLineCase{{"--date=2027-1-1", "-o", "p.html"}, 1,
                        "pav-export: pav.dat: --date=2027-1-1 is no date (give YYYY-MM-DD)", ""},
        // Options after the files, as GNU tools take them; after "--" every
        // argument is a file.
        CommandLineCase{{"pav.dat", "-o", "written", "--format=html"}, 0, "", "<!DOCTYPE html>"},
        CommandLineCase{{"pav.dat", "--format=json"}, 0, "", "[\n  {"},
        CommandLineCase{{"pav.dat", "-o"}, 2, "pav-export: option '-o' needs a value", ""},
        CommandLineCase{{"pav.dat", "--bogus"}, 2, "pav-export: unknown option '--bogus'", ""},
        CommandLineCase{{"--", "-o"}, 1, "pav-export: cannot open -o: No such file or directory", ""}));

// Extensions name the format in any case.
TEST(PavExportFiles, ExtensionsInAnyCase) {
  ScratchDir dir;
  write_file(dir.path / "pav.dat", record_bytes(busy(3, 1, 2, 10)));
  const std::pair<const char*, const char*> cases[] = {
      {"report.JSON", "[\n  {"}, {"calls.Csv", "address,"}, {"page.HTM", "<!DOCTYPE"},
      {"page.Html", "<!DOCTYPE"}, {"sub.dir/out.json", "[\n"}, {"lines.JsonL", "{\"address\""}};
  fs::create_directory(dir.path / "sub.dir");
  for (const auto& [name, start] : cases) {
    EXPECT_EQ(run_export(dir.path, {"-o", name}).status, 0) << name;
    EXPECT_EQ(read_file(dir.path / name).substr(0, std::string(start).size()), start) << name;
  }
}

// The output may not be an input, however it is named; the input stays.
TEST(PavExportFiles, OutputThatIsTheInputIsRefused) {
  ScratchDir dir;
  const std::string records = record_bytes(busy(3, 1, 2, 10));
  write_file(dir.path / "pav.dat", records);
  write_file(dir.path / "other.dat", records);
  fs::create_symlink("pav.dat", dir.path / "link.csv");
  fs::create_hard_link(dir.path / "pav.dat", dir.path / "hard.csv");
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"--format=csv", "-o", "pav.dat"}, "the output pav.dat is the input pav.dat"},
      {{"--format=csv", "-o", "./pav.dat", "other.dat", "pav.dat"},
       "the output ./pav.dat is the input pav.dat"},
      {{"-o", "link.csv"}, "the output link.csv is the input pav.dat"},
      {{"-o", "hard.csv", "pav.dat"}, "the output hard.csv is the input pav.dat"},
      {{"-o", "pav.dat", "--format=html", "link.csv"}, "the output pav.dat is the input link.csv"}};
  for (const auto& c : cases) {
    const ExportRun run = run_export(dir.path, c.arguments);
    EXPECT_EQ(run.status, 2) << c.line;
    EXPECT_EQ(run.err, "pav-export: " + c.line + "\n");
    EXPECT_EQ(read_file(dir.path / "pav.dat"), records);
  }
  EXPECT_EQ(run_export(dir.path, {"-o", "other.csv", "other.dat"}).status, 0);
  // Standard output sent to an input, whether by > or >>, is refused before
  // anything is read or written; sent to another file, it is not.
  for (const char* redirect : {">>", ">"}) {
    const std::string command = "cd '" + dir.path.string() + "' && '" + PAV_EXPORT_BINARY +
                                "' other.dat hard.csv " + redirect + " pav.dat 2> err.txt";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2) << redirect;
    if (std::string(redirect) == ">>") {
      EXPECT_EQ(read_file(dir.path / "pav.dat"), records);
    }
    EXPECT_EQ(read_file(dir.path / "err.txt"), "pav-export: the output - is the input hard.csv\n");
  }
  const std::string command = "cd '" + dir.path.string() + "' && '" + PAV_EXPORT_BINARY +
                              "' other.dat >> other.csv";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// A file name that is not UTF-8 shows in the page with U+FFFD in place of
// its bad bytes, and the page stays UTF-8.
TEST(PavExportFiles, NameThatIsNotUtf8IsMadeValidInThePage) {
  ScratchDir dir;
  write_file(dir.path / "caf\xE9.dat", "");
  write_file(dir.path / "week\xC3\xA9\xFF.dat", record_bytes(busy(3, 1, 2, 10)));
  ExportRun run = run_export(dir.path, {"--format=html", "caf\xE9.dat"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("caf\xEF\xBF\xBD.dat holds no records"), std::string::npos);
  EXPECT_EQ(run.out.find('\xE9'), std::string::npos);
  run = run_export(dir.path, {"--format=html", "week\xC3\xA9\xFF.dat"});
  EXPECT_NE(run.out.find("read from week\xC3\xA9\xEF\xBF\xBD.dat."), std::string::npos);
}

// A log that runs over New Year, through pav and into the page: its file's
// time dates the records, which read from Dec 31 to Jan 2, in that order.
TEST(PavExportFiles, NewYearLogReadsInItsOwnOrder) {
  ScratchDir dir;
  std::string log;
  log += log_line("31 Dec 23:00:00", "begin, version 2.60");
  log += log_line("31 Dec 23:10:00", "Processing node 1:100/1");
  log += log_line("31 Dec 23:10:20", "BUSY");
  log += log_line("31 Dec 23:10:21", "End of connection attempt");
  log += log_line("01 Jan 00:10:00", "Processing node 1:100/1");
  log += log_line("01 Jan 00:10:30", "CONNECT 9600");
  log += log_line("01 Jan 00:10:40", "Session With 1:100/1 Time: 00:83:44");
  log += log_line("01 Jan 00:12:00", "End of connection attempt");
  log += log_line("02 Jan 08:00:00", "Processing node 2:5/300");
  log += log_line("02 Jan 08:00:20", "NO ANSWER");
  log += log_line("02 Jan 08:00:21", "End of connection attempt");
  write_file(dir.path / "new_year.log", log);
  ASSERT_EQ(run_pav_binary(dir.path, {"-l", "new_year.log"}).status, 0);
  // Written the night after, which dates its records.
  set_noon(dir.path / "pav.dat", 2027, 1, 2);
  const ExportRun csv = run_export(dir.path, {});
  EXPECT_NE(csv.out.find("1:100/1,1,100,1,Jan,1,Connect,1,1,5024,01:23:44,pav.dat,,,\r\n"),
            std::string::npos)
      << csv.out;
  const ExportRun page = run_export(dir.path, {"--format=html"});
  EXPECT_NE(page.out.find("Dates covered: <strong id=\"dates\">Dec 31, 2026 to Jan 2, 2027</strong>"),
            std::string::npos);
  const std::size_t dec31 = page.out.find(">Dec 31, 2026</text>");
  const std::size_t jan1 = page.out.find(">Jan 1, 2027</text>");
  const std::size_t jan2 = page.out.find(">Jan 2</text>");
  ASSERT_NE(dec31, std::string::npos);
  EXPECT_LT(dec31, jan1);
  EXPECT_LT(jan1, jan2);
  EXPECT_NE(page.out.find("<td data-field=\"connect-time\">01:23:44</td>"), std::string::npos);
}

// Each record of a page is dated on its own by its file: --date, else the
// last folder of the file's name that is a date, else the file's time. The
// nightly folders of five days, two of whose files also hold a stray
// record later in the year than their night: each stray is dated a year
// before its file, and moves no other file's records.
TEST(PavExportFiles, EachRecordOfThePageIsDatedByItsFile) {
  ScratchDir dir;
  const std::vector<std::vector<std::pair<int, int>>> nights = {
      {{2, 1}}, {{2, 2}, {6, 20}}, {{2, 3}, {9, 1}}, {{2, 4}}, {{2, 5}}};
  std::vector<std::string> inputs;
  for (std::size_t night = 0; night < nights.size(); ++night) {
    const std::string name = "archive/2026-03-0" + std::to_string(night + 1) + "/pav.dat";
    std::string records;
    for (const auto& [month, day] : nights[night]) {
      const Stamp stamp{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day), 9, 0, 0};
      CallRecord record = make_call(1, 2, 3, stamp, stamp, 2);
      record.count = 1;
      records += record_bytes(record);
    }
    fs::create_directories((dir.path / name).parent_path());
    write_file(dir.path / name, records);
    // A time of another day: the folder dates the file.
    set_noon(dir.path / name, 2026, 9, 15);
    inputs.push_back(name);
  }
  // The second night's file again, dated by its last folder that is a date
  // (2026-02-30 is none), and by its time where no folder is a date.
  const std::string copy = "2026-12-24/2026-03-07/2026-02-30/pav.dat";
  fs::create_directories((dir.path / copy).parent_path());
  fs::copy_file(dir.path / inputs[1], dir.path / copy);
  set_noon(dir.path / copy, 2026, 8, 1);
  fs::copy_file(dir.path / inputs[1], dir.path / "plain.dat");
  set_noon(dir.path / "plain.dat", 2026, 3, 2);
  const struct {
    std::vector<std::string> arguments;
    const char* dates;
    const char* empty_days;
  } cases[] = {
      {inputs, "Jul 20, 2025 to Mar 5, 2026", "222 days"},
      {{inputs.back(), inputs[2], inputs[1]}, "Jul 20, 2025 to Mar 5, 2026", "224 days"},
      {{"--date=2026-03-03", inputs[1], inputs[4]}, "Mar 5, 2025 to Mar 2, 2026", "360 days"},
      {{copy}, "Jul 20, 2025 to Mar 2, 2026", "224 days"},
      {{"plain.dat"}, "Jul 20, 2025 to Mar 2, 2026", "224 days"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--format=html"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ExportRun page = run_export(dir.path, arguments);
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_NE(page.out.find(std::string("<title>Outbound call attempts, ") + c.dates + "</title>"),
              std::string::npos)
        << c.dates << ": " << page.out.substr(page.out.find("<title>"), 80);
    EXPECT_NE(page.out.find(std::string("<strong id=\"dates\">") + c.dates + "</strong>"),
              std::string::npos)
        << c.dates;
    EXPECT_NE(page.out.find(std::string("<span id=\"empty-days\">") + c.empty_days),
              std::string::npos)
        << c.dates;
  }
}

}  // namespace
