// pav-export --nodelist on the real binary: a month's records named by the
// fixture list in CSV, JSON, JSON Lines and on the page, the calls that
// could not succeed, and nodelists that cannot be read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/call_text.h"
#include "support/export_run.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Runs pav-export in a folder holding a month of made-up calls and a fixture nodelist, and
// compares what it prints with expected text. The records are written as pav.dat, which the
// program reads when no input is named, and one table of row endings serves both the CSV and the
// JSON tests. The page tests expect totals that follow from the counts in those records, so a
// changed record means reworking the sums. The last tests name lists that cannot be used, and
// check that an existing output file keeps its content.
constexpr std::uint8_t kJune = 5;

// Makes one record for a day in June, ending at 9:30. Result 1 is a Connect, whose seconds are
// split into the start clock: 600 gives 0, 10, 0. Other results start at 9:00:00. The seconds must
// stay below a day for the start to be a time of day.
CallRecord call(int zone, int net, int node, int day, int result, std::int16_t count,
                std::int32_t seconds) {
  // The cast is made once here because brace initialisation of a Stamp does not allow an int to
  // narrow implicitly.
  const std::uint8_t d = static_cast<std::uint8_t>(day);
  // A Connect's start clock holds its connect time.
  const Stamp start = result == 1 ? Stamp{kJune, d, static_cast<std::uint8_t>(seconds / 3600),
                                          static_cast<std::uint8_t>(seconds / 60 % 60),
                                          static_cast<std::uint8_t>(seconds % 60)}
                                  : Stamp{kJune, d, 9, 0, 0};
  CallRecord record = make_call(zone, net, node, start, {kJune, d, 9, 30, 0}, result);
  record.count = count;
  record.duration = seconds;
  return record;
}

// A month of calls: to a node, a Hold node, a Down one, one no list holds,
// and a few more of the fixture's.
std::string june_records() {
  std::string bytes;
  // The loop gives 1:250/1 and 1:250/12 30 records each, 1:250/13 ten (days 3, 6 and so on to 30)
  // and 1:250/99 five. The records for 1:250/12 count 2 attempts each, so that node has 60
  // attempts from 30 rows.
  for (int day = 1; day <= 30; ++day) {
    bytes += record_bytes(call(1, 250, 1, day, 1, 1, 600));
    bytes += record_bytes(call(1, 250, 12, day, 2, 2, 30));
    if (day % 3 == 0) bytes += record_bytes(call(1, 250, 13, day, 3, 1, 45));
    if (day <= 5) bytes += record_bytes(call(1, 250, 99, day, 4, 1, 20));
  }
  // This Connect is the only connect time of a node that is not listed, and supplies the 00:02:00
  // in the section of calls that could not succeed.
  bytes += record_bytes(call(1, 250, 99, 6, 1, 1, 120));
  bytes += record_bytes(call(1, 250, 14, 10, 1, 1, 300));
  bytes += record_bytes(call(1, 250, 7, 15, 2, 1, 25));
  bytes += record_bytes(call(2, 5020, 1042, 20, 1, 1, 60));
  return bytes;
}

// Each test builds its own folder, so files it adds or overwrites do not reach another test. The
// list has to be named by an option; pav.dat is found without one.
struct Folder {
  ScratchDir dir;
  Folder() {
    write_file(dir.path / "pav.dat", june_records());
    write_file(dir.path / "NODELIST.359", read_fixture("nodelist.359"));
  }
};

// Tests compare the whole of standard error with this text, so it also shows that nothing else was
// reported. Skipped lines are only a warning: the status stays 0.
const char kWarning[] =
    "pav-export: NODELIST.359: 5 lines not understood, skipped (the first is line 3)\n";

// The CSV tail includes its line end, but the JSON tail stops at the closing brace, because what
// follows the brace differs between JSON Lines and the array.
struct NamedRow {
  const char* address;
  std::string csv_tail;   // from the file field on
  std::string json_tail;  // from the file member on
};

const std::vector<NamedRow>& named_rows() {
  // Built on the first call and kept, so the returned reference stays valid. 1:250/7 is here for
  // its quotes, which CSV doubles inside a quoted field and JSON escapes with backslashes.
  // 1:250/14 is left out and must be allowed for when rows are counted.
  static const std::vector<NamedRow> rows = {
      {"1:250/1", ",pav.dat,Quiet Harbour BBS,Port M\xC3\xBChle,node\r\n",
       "\"file\": \"pav.dat\", \"system\": \"Quiet Harbour BBS\", \"location\": \"Port "
       "M\xC3\xBChle\", \"listed\": \"node\"}"},
      {"1:250/12", ",pav.dat,Sleeping Dog,Cape Rest,hold\r\n",
       "\"file\": \"pav.dat\", \"system\": \"Sleeping Dog\", \"location\": \"Cape Rest\", "
       "\"listed\": \"hold\"}"},
      {"1:250/13", ",pav.dat,Old Mill BBS,Mill Lane,down\r\n",
       "\"file\": \"pav.dat\", \"system\": \"Old Mill BBS\", \"location\": \"Mill Lane\", "
       "\"listed\": \"down\"}"},
      {"1:250/99", ",pav.dat,,,no\r\n",
       "\"file\": \"pav.dat\", \"system\": null, \"location\": null, \"listed\": \"no\"}"},
      {"1:250/7", ",pav.dat,\"Tom's <Board> & \"\"Co\"\"\",Quay \xE2\x94\x82 Side,node\r\n",
       "\"file\": \"pav.dat\", \"system\": \"Tom's <Board> & \\\"Co\\\"\", \"location\": \"Quay "
       "\xE2\x94\x82 Side\", \"listed\": \"node\"}"},
      {"2:5020/1042", ",pav.dat,Northern Lights,Gro\xC3\x9Fstadt,node\r\n",
       "\"file\": \"pav.dat\", \"system\": \"Northern Lights\", \"location\": "
       "\"Gro\xC3\x9Fstadt\", \"listed\": \"node\"}"},
  };
  return rows;
}

bool ends_with(const std::string& text, const std::string& tail) {
  // The sizes are compared first because the subtraction is unsigned and would wrap for a text
  // shorter than the tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The lines of the text that begin with the start, each with its line end.
std::vector<std::string> lines_starting(const std::string& text, const std::string& start) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    // A last line without a line end is taken up to the end of the text. Otherwise the line feed
    // is kept, so tails that include it can be matched.
    const std::string line = text.substr(at, end == std::string::npos ? end : end + 1 - at);
    // Searching backwards from position 0 can match only at the beginning of the line. An empty
    // start matches every line, which the CSV test uses to count them all.
    if (line.rfind(start, 0) == 0) lines.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

TEST(PavExportNodelist, EveryCsvRowEndsWithItsNodesEntry) {
  Folder folder;
  const ExportRun csv = run_export(folder.dir.path, {"--nodelist=NODELIST.359"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.err, kWarning);
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n') + 1),
            "address,zone,net,node,month,day,outcome,result,count,seconds,time,file,system,"
            "location,listed\r\n");
  std::size_t rows = 0;
  for (const NamedRow& named : named_rows()) {
    // The comma closes the address; without it 1:250/1 would also pick up the rows of 1:250/12,
    // 1:250/13 and 1:250/14.
    const std::vector<std::string> lines = lines_starting(csv.out, std::string(named.address) + ",");
    EXPECT_FALSE(lines.empty()) << named.address;
    for (const std::string& line : lines) EXPECT_TRUE(ends_with(line, named.csv_tail)) << line;
    rows += lines.size();
  }
  // The long name stands whole in the CSV.
  EXPECT_NE(csv.out.find(",pav.dat,The Very Long Named System Of Many Words & More,Beyond The "
                         "Seven Hills Of The West,node\r\n"),
            std::string::npos);
  // The named nodes have 30 + 30 + 10 + 6 + 1 + 1 = 78 rows, so the output must have 80 lines. A
  // row for some other address would break the sum.
  EXPECT_EQ(rows + 2, lines_starting(csv.out, "").size());  // 1:250/14 and the header aside

  // Read from standard input, which is read ahead and held, the rows are the same.
  const ExportRun piped = run_export(folder.dir.path, {"--nodelist", "NODELIST.359", "-"},
                                     (folder.dir.path / "pav.dat").string());
  std::string expected = csv.out;
  // Only the file field may differ, so the expected text is the earlier output with that field
  // replaced. The 9 is the length of ",pav.dat,", and the search can resume at the same place
  // because the replacement does not contain that text.
  for (std::size_t at = 0; (at = expected.find(",pav.dat,", at)) != std::string::npos;) {
    expected.replace(at, 9, ",-,");
  }
  EXPECT_EQ(piped.out, expected);
  EXPECT_EQ(piped.err, kWarning);

  // So is a pipe named as the input, which cannot be opened twice.
  const fs::path fifo = folder.dir.path / "june.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe for writing waits until a reader opens it, so the writer needs its own thread;
  // on this one, the program that reads it would not get started. The temporary stream closes at
  // the end of the statement, which gives the reader its end of file.
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << june_records(); });
  const ExportRun from_fifo =
      run_export(folder.dir.path, {"--nodelist=NODELIST.359", "june.fifo"});
  // The thread has to be joined before it is destroyed, or the test program would be terminated.
  writer.join();
  expected = csv.out;
  for (std::size_t at = 0; (at = expected.find(",pav.dat,", at)) != std::string::npos;) {
    expected.replace(at, 9, ",june.fifo,");
  }
  EXPECT_EQ(from_fifo.out, expected);
}

TEST(PavExportNodelist, JsonAndJsonLinesEndWithTheEntry) {
  Folder folder;
  const ExportRun json = run_export(folder.dir.path, {"--format=json", "--nodelist=NODELIST.359"});
  const ExportRun lines =
      run_export(folder.dir.path, {"--format=jsonl", "--nodelist=NODELIST.359"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(lines.status, 0);
  for (const NamedRow& named : named_rows()) {
    // The closing quote does what the comma does in the CSV test: it keeps 1:250/1 from matching
    // longer node numbers.
    const std::string start = std::string("{\"address\": \"") + named.address + "\"";
    const std::vector<std::string> objects = lines_starting(lines.out, start);
    EXPECT_FALSE(objects.empty()) << named.address;
    for (const std::string& object : objects) {
      EXPECT_TRUE(ends_with(object, named.json_tail + "\n")) << object;
    }
    // Objects in the array are indented by two spaces. Comparing the counts makes sure that both
    // formats hold the same number of objects for each node.
    const std::vector<std::string> in_array = lines_starting(json.out, "  " + start);
    EXPECT_EQ(in_array.size(), objects.size()) << named.address;
    for (const std::string& object : in_array) {
      // In the array a comma follows each object but the last, so either ending is accepted
      // without working out which object comes last.
      EXPECT_TRUE(ends_with(object, named.json_tail + ",\n") || ends_with(object, named.json_tail + "\n"))
          << object;
    }
  }
}

// The rows of the section, as the page writes them.
const char kDoomedRows[] =
    "<tbody><tr data-listed=\"hold\"><td data-field=\"address\">1:250/12</td>"
    "<td data-field=\"system\">Sleeping Dog</td><td data-field=\"location\">Cape Rest</td>"
    "<td data-field=\"listed\">Hold</td><td data-field=\"attempts\">60</td>"
    "<td data-field=\"connect-time\">00:00:00</td></tr>"
    "<tr data-listed=\"down\"><td data-field=\"address\">1:250/13</td>"
    "<td data-field=\"system\">Old Mill BBS</td><td data-field=\"location\">Mill Lane</td>"
    "<td data-field=\"listed\">Down</td><td data-field=\"attempts\">10</td>"
    "<td data-field=\"connect-time\">00:00:00</td></tr>"
    "<tr data-listed=\"no\"><td data-field=\"address\">1:250/99</td>"
    "<td data-field=\"system\"></td><td data-field=\"location\"></td>"
    "<td data-field=\"listed\">not listed</td><td data-field=\"attempts\">6</td>"
    "<td data-field=\"connect-time\">00:02:00</td></tr></tbody>"
    "<tfoot><tr class=\"total\"><td data-field=\"address\">All 3 nodes</td>"
    "<td data-field=\"system\"></td><td data-field=\"location\"></td>"
    "<td data-field=\"listed\"></td><td data-field=\"attempts\">76</td>"
    "<td data-field=\"connect-time\">00:02:00</td></tr></tfoot></table>";

TEST(PavExportNodelist, PageNamesTheNodesAndShowsTheCallsThatCouldNotSucceed) {
  Folder folder;
  const ExportRun page = run_export(folder.dir.path, {"--format=html", "--nodelist=NODELIST.359"});
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.err, kWarning);
  const std::string& html = page.out;
  EXPECT_NE(html.find("<thead><tr><th>Node</th><th class=\"words\">System</th><th class=\"words\">Place</th>"
                      "<th>Attempts</th>"),
            std::string::npos);
  EXPECT_NE(html.find("<td data-field=\"address\">1:250/1</td><td data-field=\"system\">Quiet "
                      "Harbour BBS</td><td data-field=\"location\">Port M\xC3\xBChle</td>"),
            std::string::npos);
  // Markup is escaped; a long name is cut, whole in its tooltip.
  EXPECT_NE(html.find("<td data-field=\"system\">Tom&#39;s &lt;Board&gt; &amp; &quot;Co&quot;</td>"),
            std::string::npos);
  // The system keeps 23 characters before the ellipsis. The location keeps 22, as its 23rd is a
  // space, which does not appear before the ellipsis.
  EXPECT_NE(html.find("<td data-field=\"system\" title=\"The Very Long Named System Of Many "
                      "Words &amp; More\">The Very Long Named Sys\xE2\x80\xA6</td>"
                      "<td data-field=\"location\" title=\"Beyond The Seven Hills Of The West\">"
                      "Beyond The Seven Hills\xE2\x80\xA6</td>"),
            std::string::npos);
  // The 76 attempts are 60 to the Hold node, 10 to the Down one and 6 to the one not listed. The
  // two minutes come from the single Connect to 1:250/99; the seconds of failed calls are not
  // connect time.
  EXPECT_NE(html.find("<h2 id=\"could-not-succeed-heading\">Calls that could not succeed</h2>"
                      "<p class=\"note\">3 nodes marked Down or Hold in the nodelist, or not in "
                      "it: 76 attempts and 00:02:00 of connect time.</p>"),
            std::string::npos);
  EXPECT_NE(html.find(kDoomedRows), std::string::npos);

  // Without a nodelist the page has neither; nor the section when every
  // call went to a node listed as open.
  const ExportRun plain = run_export(folder.dir.path, {"--format=html"});
  EXPECT_EQ(plain.out.find(">System</th>"), std::string::npos);
  EXPECT_EQ(plain.out.find("could not succeed"), std::string::npos);
  // 1:250/1 is an ordinary entry in the list, so a file with this call alone leaves the section
  // nothing to show, while the System column stays.
  write_file(folder.dir.path / "open.dat", record_bytes(call(1, 250, 1, 1, 1, 1, 600)));
  const ExportRun open =
      run_export(folder.dir.path, {"--format=html", "--nodelist=NODELIST.359", "open.dat"});
  EXPECT_NE(open.out.find(">System</th>"), std::string::npos);
  EXPECT_EQ(open.out.find("could not succeed"), std::string::npos);
}

// Past the first hundred nodes, one row sums up the others, before the totals.
TEST(PavExportNodelist, ManyCallsThatCouldNotSucceedAreCutAfterAHundredNodes) {
  Folder folder;
  std::string bytes;
  for (int node = 1; node <= 150; ++node) {
    // The first hundred nodes get 2 attempts and the other fifty get 1. The summary row must then
    // show 50 attempts and the total 100 * 2 + 50 = 250. Result 2 is not a Connect, so the 10
    // seconds add nothing to the connect time.
    bytes += record_bytes(call(3, 3, node, 1, 2, static_cast<std::int16_t>(node <= 100 ? 2 : 1), 10));
  }
  write_file(folder.dir.path / "many.dat", bytes);
  const ExportRun page =
      run_export(folder.dir.path, {"--format=html", "--nodelist=NODELIST.359", "many.dat"});
  std::size_t rows = 0;
  // Stepping one past each match keeps the search from finding the same row again. The summary row
  // has a class and no data-listed attribute, so it is not counted.
  for (std::size_t at = 0; (at = page.out.find("<tr data-listed=\"no\">", at)) != std::string::npos;
       ++at) {
    ++rows;
  }
  EXPECT_EQ(rows, 100u);
  EXPECT_NE(page.out.find("<tr class=\"more\"><td data-field=\"address\">50 more nodes</td>"
                          "<td data-field=\"system\"></td><td data-field=\"location\"></td>"
                          "<td data-field=\"listed\"></td><td data-field=\"attempts\">50</td>"
                          "<td data-field=\"connect-time\">00:00:00</td></tr>"
                          "<tr class=\"total\"><td data-field=\"address\">All 150 nodes</td>"),
            std::string::npos);
  EXPECT_NE(page.out.find("<td data-field=\"attempts\">250</td><td data-field=\"connect-time\">"
                          "00:00:00</td></tr></tfoot>"),
            std::string::npos);
}

TEST(PavExportNodelist, AnEarlierListsEntryWins) {
  Folder folder;
  // Both lists hold 1:250/1, under different names, but only this one holds 1:250/99. The test
  // thus covers both a clash, where the first list named wins, and a gap that the later list
  // fills. Underscores in the list come out as spaces.
  write_file(folder.dir.path / "other.lst",
             "Zone,1,Z,Z,S,-,300,\r\nHost,250,Other_Net,There,S,-,300,\r\n"
             ",1,Renamed,Elsewhere,S,-,300,\r\n,99,Found_Here,Over_There,S,-,300,\r\n");
  const ExportRun csv =
      run_export(folder.dir.path, {"--nodelist=NODELIST.359", "--nodelist=other.lst"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_TRUE(ends_with(lines_starting(csv.out, "1:250/1,").front(),
                        ",pav.dat,Quiet Harbour BBS,Port M\xC3\xBChle,node\r\n"));
  EXPECT_TRUE(ends_with(lines_starting(csv.out, "1:250/99,").front(),
                        ",pav.dat,Found Here,Over There,node\r\n"));
}

// One unusable list: the arguments that name it, the status to expect and how standard error must
// begin. The arguments leave out -o, which the test adds itself so that it can run each case with
// and without an output file.
struct BadList {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string message;
  // Turned off where the error depends on -o, as when the list is itself the output file.
  bool on_standard_output_too = true;  // the same without -o
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadList.
// Failures then show the case's name instead of its raw bytes.
void PrintTo(const BadList& c, std::ostream* os) { *os << c.name; }

class PavExportBadNodelist : public testing::TestWithParam<BadList> {};

// A list that cannot be read stops the run before a byte is written.
TEST_P(PavExportBadNodelist, SaysSoAndWritesNothing) {
  const BadList& c = GetParam();
  Folder folder;
  // Made for the case that names a folder as its list, which must fail on reading rather than as a
  // missing file.
  fs::create_directory(folder.dir.path / "folder.359");
  write_file(folder.dir.path / "out.csv", "earlier export");
  std::vector<std::string> arguments = c.arguments;
  // The .csv extension settles the format, so the cases need no --format and the error under test
  // is the one reported.
  arguments.insert(arguments.end(), {"-o", "out.csv"});
  const ExportRun run = run_export(folder.dir.path, arguments);
  EXPECT_EQ(run.status, c.status);
  // Only the beginning is compared, so the program may print more lines after the message.
  EXPECT_EQ(run.err.substr(0, c.message.size()), c.message);
  EXPECT_EQ(read_file(folder.dir.path / "out.csv"), "earlier export");
  if (!c.on_standard_output_too) return;
  // On standard output there is no earlier file to compare, so the check is that not one byte was
  // written before the error.
  const ExportRun to_stdout = run_export(folder.dir.path, c.arguments);
  EXPECT_EQ(to_stdout.status, c.status);
  EXPECT_EQ(to_stdout.out, "");
}

// Status 1 is for a list that fails when it is opened or read, 2 for a command line that is
// refused. In the first case the good list is read before the missing one, so its warning precedes
// the error.
INSTANTIATE_TEST_SUITE_P(
    Lists, PavExportBadNodelist,
    testing::Values(
        BadList{"Missing", {"--nodelist=NODELIST.359", "--nodelist=missing.359"}, 1,
                std::string(kWarning) +
                    "pav-export: cannot open missing.359: No such file or directory\n"},
        BadList{"Folder", {"--nodelist=folder.359"}, 1,
                "pav-export: cannot read folder.359: Is a directory\n"},
        BadList{"NoName", {"--nodelist="}, 2, "pav-export: the nodelist needs a name\n"},
        BadList{"StandardInputTwice", {"--nodelist=-", "-"}, 2,
                "pav-export: standard input cannot be both a nodelist and a DATFILE\n"},
        BadList{"OutputIsTheList", {"--nodelist=out.csv"}, 2,
                "pav-export: the output out.csv is the input out.csv\n", false}));

}  // namespace
