// pav-export on the real binary: the round trip from a log through pav, every
// format of an empty pav.dat, the bad inputs and the bad command lines.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "calls/data_file.h"
#include "export/csv_format.h"
#include "export/page_text.h"
#include "export/json_format.h"
#include "support/call_text.h"
#include "support/export_run.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Runs pav-export on pav.dat files made by pav or byte by byte, and compares output, standard
// error and exit status with texts written out in full. A valid record is the base: tests use it
// as it is, change one field, or put a spoiled copy behind it to see that the second record is
// blamed. Status 1 stands for inputs and outputs that fail, 2 for a command line that cannot be
// understood. The quoting and escaping functions are called directly, and one test bounds the time
// a large file takes.
CallRecord good_record() {
  CallRecord record = make_call(1, 2, 3, {0, 1, 0, 0, 10}, {0, 1, 0, 0, 20}, 2);
  record.count = 1;
  record.duration = 10;
  return record;
}

TEST(PavExport, RoundTripFromALogMatchesTheCsvDerivedByHand) {
  ScratchDir dir;
  write_file(dir.path / "round.log", read_fixture("export_round_trip.log"));
  // Stops the test on failure, since all that follows reads the pav.dat written here.
  ASSERT_EQ(run_pav_binary(dir.path, {"-l", "round.log"}).status, 0);
  const std::string expected = read_fixture("export_round_trip.csv");
  EXPECT_EQ(run_export(dir.path, {}).out, expected);
  // The same from standard input, and into a file named by its extension.
  // Rows read from standard input name it "-".
  std::string from_stdin = expected;
  // The three empty fields and the line end tie the match to the file column. The loop needs no
  // step: the text put in holds no "pav.dat", so the next search from the same place moves on to a
  // later row.
  for (std::size_t at = 0; (at = from_stdin.find(",pav.dat,,,\r\n", at)) != std::string::npos;) {
    from_stdin.replace(at, std::string_view(",pav.dat,,,\r\n").size(), ",-,,,\r\n");
  }
  // The last argument is the file given as standard input.
  EXPECT_EQ(run_export(dir.path, {"-"}, (dir.path / "pav.dat").string()).out, from_stdin);
  EXPECT_EQ(run_export(dir.path, {"-o", "calls.csv"}).status, 0);
  EXPECT_EQ(read_file(dir.path / "calls.csv"), expected);
  EXPECT_EQ(run_export(dir.path, {"-o", "calls.json"}).status, 0);
  EXPECT_EQ(read_file(dir.path / "calls.json").substr(0, 3), "[\n ");
  // A format named on the command line decides, whatever the output's name ends in.
  EXPECT_EQ(run_export(dir.path, {"--format=html", "-o", "calls.csv.tmp"}).status, 0);
  EXPECT_EQ(read_file(dir.path / "calls.csv.tmp").substr(0, 15), "<!DOCTYPE html>");
}

TEST(PavExport, EmptyPavDatIsValidInEveryFormat) {
  ScratchDir dir;
  // No bytes are a whole number of records, namely none, so this is a valid input and not an
  // error.
  write_file(dir.path / "pav.dat", "");
  EXPECT_EQ(run_export(dir.path, {}).out,
            "address,zone,net,node,month,day,outcome,result,count,seconds,time,file,system,location,listed\r\n");
  EXPECT_EQ(run_export(dir.path, {"--format=json"}).out, "[]\n");
  const ExportRun page = run_export(dir.path, {"--format=html"});
  EXPECT_EQ(page.status, 0);
  EXPECT_NE(page.out.find("id=\"no-attempts\">There were no outbound call attempts"),
            std::string::npos);
}

TEST(PavExport, MonthOfNoNameIsQuestionMarks) {
  ScratchDir dir;
  CallRecord record = good_record();
  // 12 is the highest month accepted and prints as question marks; 13 is refused, as the bad
  // inputs below show.
  record.start.month = 12;  // "???"
  write_file(dir.path / "pav.dat", record_bytes(record));
  EXPECT_EQ(run_export(dir.path, {}).out,
            "address,zone,net,node,month,day,outcome,result,count,seconds,time,file,system,location,listed\r\n"
            "1:2/3,1,2,3,???,1,Busy,2,1,10,00:00:10,pav.dat,,,\r\n");
}

TEST(ExportFields, CsvQuotesAsRfc4180AndJsonEscapes) {
  // Only a comma, a quote or a line break brings quotes around a field, and a quote inside is
  // doubled. An empty field stays empty.
  EXPECT_EQ(csv_field("1:2/3"), "1:2/3");
  EXPECT_EQ(csv_field("a,b"), "\"a,b\"");
  EXPECT_EQ(csv_field("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(csv_field("two\r\nlines"), "\"two\r\nlines\"");
  EXPECT_EQ(csv_field(""), "");
  EXPECT_EQ(json_string("*Unknown Result Type*"), "\"*Unknown Result Type*\"");
  EXPECT_EQ(json_string("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
  EXPECT_EQ(html_escape("<a href='x'>&\"</a>"), "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;");
}

// A guard against a pathological slowdown only, so it holds on a board ten
// times slower than a desktop, under any sanitizer or emulator: speed itself
// is the benchmark's to measure.
constexpr double kFullTableSeconds = 30.0;

TEST(PavExport, FullTableExportsQuicklyInEveryFormat) {
  ScratchDir dir;
  std::string bytes;
  // Every field stays in the range the export accepts: results 0 to 7, months 0 to 11, days 1 to
  // 28, counts 1 to 5. Net and node together spell out i (i = 301 gives net 1, node 1), so no two
  // records share an address and the page has as many nodes as records.
  for (int i = 0; i < 32767; ++i) {
    CallRecord record = make_call(1 + i % 3, i / 300, i % 300, {static_cast<std::uint8_t>(i % 12),
                                  static_cast<std::uint8_t>(1 + i % 28), 1, 2, 3}, {}, i % 8);
    record.count = static_cast<std::int16_t>(1 + i % 5);
    record.duration = i;
    bytes += record_bytes(record);
  }
  write_file(dir.path / "pav.dat", bytes);
  for (const char* format : {"--format=csv", "--format=json", "--format=html"}) {
    // The time includes starting the process and writing the file. A steady clock is not moved by
    // changes to the system's time.
    const auto started = std::chrono::steady_clock::now();
    const ExportRun run = run_export(dir.path, {format, "-o", "out"});
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.status, 0) << format;
    EXPECT_LT(std::chrono::duration<double>(elapsed).count(), kFullTableSeconds) << format;
  }
}

// The message is the whole of standard error but for its line end.
struct BadInput {
  const char* name;
  std::string bytes;  // the file's bytes; the file is missing when "missing"
  std::string message;
};

// GoogleTest finds this by the type of its argument and prints the case's name in its messages;
// without it, it would print the bytes of the struct.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

// The fields are 0 for the result, 1 for the start month and 2 for the count. The valid record in
// front makes the spoiled one record 2, so the messages show that records count from 1.
std::string with_field(CallRecord record, int field, int value) {
  if (field == 0) record.result = static_cast<ResultType>(value);
  if (field == 1) record.start.month = static_cast<std::uint8_t>(value);
  if (field == 2) record.count = static_cast<std::int16_t>(value);
  return record_bytes(good_record()) + record_bytes(record);
}

class PavExportBadInput : public testing::TestWithParam<BadInput> {};

// Each bad input gives its line and status 1, and an earlier output stays.
TEST_P(PavExportBadInput, SaysWhatIsWrongAndWritesNothing) {
  const BadInput& c = GetParam();
  ScratchDir dir;
  // The word "missing" is a marker, not contents: no in.dat is written, and the export has nothing
  // to open.
  if (c.bytes != "missing") write_file(dir.path / "in.dat", c.bytes);
  write_file(dir.path / "out.csv", "earlier export");
  for (const char* format : {"--format=csv", "--format=json", "--format=html"}) {
    const ExportRun run = run_export(dir.path, {format, "-o", "out.csv", "in.dat"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_file(dir.path / "out.csv"), "earlier export");
  }
  // Where record 1 is valid and record 2 is not, an empty standard output shows that no row is
  // written before the whole input has been checked.
  const ExportRun to_stdout = run_export(dir.path, {"in.dat"});
  EXPECT_EQ(to_stdout.status, 1);
  EXPECT_EQ(to_stdout.out, "");
  // After four runs the folder may hold only out.csv and, unless it was missing, in.dat.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path)) ++files;
  EXPECT_EQ(files, c.bytes == "missing" ? 1u : 2u);  // no temporary file left behind
}

// The values sit just outside their limits: 29 and 31 bytes around a record of 30, results -1 and
// 8 around 0 to 7, month 13 after 12, count 0 below 1.
INSTANTIATE_TEST_SUITE_P(
    Files, PavExportBadInput,
    testing::Values(
        BadInput{"Missing", "missing",
                 "pav-export: cannot open in.dat: No such file or directory"},
        BadInput{"OneByteShort", std::string(29, '\1'),
                 "pav-export: in.dat: 29 bytes is not a whole number of 30-byte records"},
        BadInput{"OneByteOver", record_bytes(good_record()) + "x",
                 "pav-export: in.dat: 31 bytes is not a whole number of 30-byte records"},
        BadInput{"ResultTooHigh", with_field(good_record(), 0, 8),
                 "pav-export: in.dat: record 2: result 8 is outside 0 to 7"},
        BadInput{"ResultNegative", with_field(good_record(), 0, -1),
                 "pav-export: in.dat: record 2: result -1 is outside 0 to 7"},
        BadInput{"MonthTooHigh", with_field(good_record(), 1, 13),
                 "pav-export: in.dat: record 2: month 13 is outside 0 to 12"},
        BadInput{"CountZero", with_field(good_record(), 2, 0),
                 "pav-export: in.dat: record 2: count 0 is below 1"},
        BadInput{"CountNegative", with_field(good_record(), 2, -5),
                 "pav-export: in.dat: record 2: count -5 is below 1"}));

TEST(PavExport, UnreadableInputAndUnwritableOutput) {
  ScratchDir dir;
  // On Linux a folder opens for reading and fails only at the first read, hence "cannot read" and
  // not "cannot open".
  fs::create_directory(dir.path / "folder.dat");
  ExportRun run = run_export(dir.path, {"folder.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "pav-export: cannot read folder.dat: Is a directory\n");
  // A valid input leaves the output as the only thing that can fail in the next two runs.
  write_file(dir.path / "pav.dat", record_bytes(good_record()));
  run = run_export(dir.path, {"-o", "no/such/folder/out.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "pav-export: cannot write no/such/folder/out.csv: No such file or directory\n");
  // /dev/full is a device, so no path can lead through it.
  run = run_export(dir.path, {"-o", "/dev/full/x.csv"});
  EXPECT_EQ(run.status, 1);
}

TEST(PavExport, CommandLine) {
  ScratchDir dir;
  // An empty pav.dat exports with status 0, so a status of 2 below can come only from the
  // arguments.
  write_file(dir.path / "pav.dat", "");
  const ExportRun help = run_export(dir.path, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, 18), "Usage: pav-export ");
  const ExportRun version = run_export(dir.path, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "pav-export (Tallimor) 1.01\n");
  // An unknown format, options without their value, an empty output name, and unknown options in
  // long and short form.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--format=xml"},
                                             {"--format"},
                                             {"-o"},
                                             {"-o", ""},
                                             {"--bogus"},
                                             {"-x"}}) {
    const ExportRun run = run_export(dir.path, bad);
    EXPECT_EQ(run.status, 2) << bad[0];
    EXPECT_EQ(run.out, "");
    // One line naming the fault, then the pointer to the usage.
    const std::size_t first_line_end = run.err.find('\n') + 1;
    EXPECT_EQ(run.err.substr(0, 12), "pav-export: ") << bad[0];
    // Compares all that follows the first line, so a further line would fail here. With no line
    // end at all the position wraps to 0 and the whole text is compared, which fails as well.
    EXPECT_EQ(run.err.substr(first_line_end), "Try 'pav-export --help' for more information.\n")
        << bad[0];
  }
}

}  // namespace
