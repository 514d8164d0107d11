// The call-attempt extraction: the state machine over a log's messages, from
// log files to the records in the call table.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "calls/call_table.h"
#include "attempts/extraction.h"
#include "log/open_log.h"
#include "support/call_text.h"
#include "support/test_files.h"
#include "support/told_log.h"

namespace {

// A failed read puts its message between these two texts, so kEnd is printed after a failure as
// well.
constexpr char kBegin[] = "Begin Binkley log processing\n";
constexpr char kEnd[] = "End Binkley log processing\n\n";

// Records are texts such as "1:1/1 2/6 21:00:00-21:00:05 r2 d5 c0": address, month counted from 0
// and day, start and end clock, then result, duration and count.
struct Extracted {
  int count;
  std::vector<std::string> records;
  std::string output;
};

// The bytes go to a scratch file, the log is opened, and reading it yields the calls. The
// directory is declared first, so it is destroyed after the log opened inside it.
Extracted extract_from(const std::string& log_bytes) {
  ScratchDir dir;
  write_file(dir.path / "test.log", log_bytes);
  ToldLog told;
  OpenedLog log = told.open((dir.path / "test.log").string().c_str());
  Extracted result{};
  const ExtractedCalls calls = told.read(log);
  result.output = told.text();
  result.count = calls.count;
  result.records = table_texts(calls.table.data(), calls.count);
  return result;
}

// A log of lines "hh:mm:ss message" dated 6 March, behind a first line.
std::string log_of(const std::vector<std::string>& lines) {
  std::string log = log_line("06 Mar 20:00:00", "begin");
  for (const std::string& line : lines) {
    // The message starts after the blank at position 8. A line shorter than nine characters makes
    // substr throw std::out_of_range.
    log += log_line("06 Mar " + line.substr(0, 8), line.substr(9));
  }
  return log;
}

TEST(ExtractCalls, WorkedExample) {
  const Extracted got = extract_from(read_fixture("extraction_example.log"));
  EXPECT_EQ(got.count, 3);
  EXPECT_EQ(got.records, (std::vector<std::string>{
                             "1:250/10 2/6 21:00:00-21:00:20 r2 d20 c0",
                             "2:280/7 2/6 00:02:31-21:08:10 r1 d75939 c0",
                             "1:250/10 2/6 22:00:00-22:00:40 r3 d40 c0",
                         }));
  EXPECT_EQ(got.output, std::string(kBegin) + kEnd);
}

TEST(ExtractCalls, AttemptOpenAtTheEndOfTheLogIsKept) {
  std::string log = read_fixture("extraction_example.log");
  // Each pass cuts the log from its last line tagged 6 March to the end. The third attempt then
  // has no line that closes it, and must still be stored with its result and end.
  for (int i = 0; i < 3; ++i) log.erase(log.rfind("+ 06 Mar"));
  const Extracted got = extract_from(log);
  EXPECT_EQ(got.count, 3);
  EXPECT_EQ(got.records.back(), "1:250/10 2/6 22:00:00-22:00:40 r3 d40 c0");
}

struct ScenarioCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> records;
};

// GoogleTest prints a failing parameter through this overload; without it the struct would appear
// as a dump of bytes.
void PrintTo(const ScenarioCase& c, std::ostream* os) { *os << c.name; }

// The end clock is carried from one attempt to the next. In RingInAnyCaseClosesTheAttempt, node
// 1:1/2 gets no outcome and is stored with the earlier end 21:00:05, so its duration is -4 + 86400
// = 86396.
class ExtractScenario : public testing::TestWithParam<ScenarioCase> {};

// In an open attempt, unmatched lines before the first outcome leave the end clock alone; after
// it, ordinary lines move the end but a second outcome does not change the result. Busy at
// 21:00:05 and No Answer at 21:00:08 give r2 with the end 21:00:08. "No Dial Tone" replaces a
// result but is no first outcome, whereas "No Dialtone" is one.
TEST_P(ExtractScenario, StoresTheAttempts) {
  const Extracted got = extract_from(log_of(GetParam().lines));
  EXPECT_EQ(got.records, GetParam().records);
  EXPECT_EQ(got.count, static_cast<int>(GetParam().records.size()));
}

// A session time overwrites the start clock number by number and stops at a missing colon or
// unreadable number, leaving the rest of the start as it was. Numbers are cut to 16 bits: -5
// becomes 65531, 99999 becomes 34463. In SessionTimeWrapsTo16Bits the start is thus 2071381
// seconds and the end 75609; one added day of 86400 still leaves -1909372.
INSTANTIATE_TEST_SUITE_P(
    Logs, ExtractScenario,
    testing::Values(
        ScenarioCase{"BoundariesInOtherCaseAreOtherLines",
                     {"21:00:00 Processing node 1:1/1", "21:00:05 Busy",
                      "21:00:06 processing node 2:2/2", "21:00:07 END OF CONNECTION ATTEMPT",
                      "21:00:09 Ringing", "21:00:10 End of connection attempt"},
                     {"1:1/1 2/6 21:00:00-21:00:09 r2 d9 c0"}},
        ScenarioCase{"RingInAnyCaseClosesTheAttempt",
                     {"21:00:00 Processing node 1:1/1", "21:00:05 No Answer", "21:00:07 ring",
                      "21:00:09 Processing node 1:1/2", "21:00:10 Ring",
                      "21:00:11 Processing node 1:1/3", "21:00:12 Busy", "21:00:13 RING now"},
                     {"1:1/1 2/6 21:00:00-21:00:05 r3 d5 c0", "1:1/2 2/6 21:00:09-21:00:05 r0 d86396 c0",
                      "1:1/3 2/6 21:00:11-21:00:12 r2 d1 c0"}},
        ScenarioCase{"TwoProcessingLinesInARow",
                     {"21:00:00 Processing node 1:1/1", "21:00:05 Processing node 1:1/2",
                      "21:00:09 Busy"},
                     {"1:1/1 2/6 21:00:00-00:00:00 r0 d10800 c0",
                      "1:1/2 2/6 21:00:05-21:00:09 r2 d4 c0"}},
        ScenarioCase{"SecondOutcomeIsIgnored",
                     {"21:00:00 Processing node 1:1/1", "21:00:05 Busy", "21:00:08 No Answer"},
                     {"1:1/1 2/6 21:00:00-21:00:08 r2 d8 c0"}},
        ScenarioCase{"NoDialToneReplacesAnOutcome",
                     {"21:00:00 Processing node 1:1/1", "21:00:05 Connect",
                      "21:00:08 NO DIAL TONE"},
                     {"1:1/1 2/6 21:00:00-21:00:08 r5 d8 c0"}},
        ScenarioCase{"NoDialToneIsNoFirstOutcome",
                     {"21:00:00 Processing node 1:1/1", "21:00:05 No Dial Tone",
                      "21:00:09 End of connection attempt"},
                     {"1:1/1 2/6 21:00:00-00:00:00 r0 d10800 c0"}},
        ScenarioCase{"OutcomesMatchByTheirBeginningInAnyCase",
                     {"21:00:00 Processing node 1:1/1", "21:00:01 BUSY signal",
                      "21:01:00 Processing node 1:1/2", "21:01:02 Connection established",
                      "21:02:00 Processing node 1:1/3", "21:02:03 no carrier",
                      "21:03:00 Processing node 1:1/4", "21:03:04 No Dialtone",
                      "21:04:00 Processing node 1:1/5", "21:04:05 incoming CALL",
                      "21:05:00 Processing node 1:1/6", "21:05:06 Other node sending",
                      "21:06:00 Processing node 1:1/7", "21:06:07 Unknown words"},
                     {"1:1/1 2/6 21:00:00-21:00:01 r2 d1 c0", "1:1/2 2/6 21:01:00-21:01:02 r1 d2 c0",
                      "1:1/3 2/6 21:02:00-21:02:03 r4 d3 c0", "1:1/4 2/6 21:03:00-21:03:04 r5 d4 c0",
                      "1:1/5 2/6 21:04:00-21:04:05 r6 d5 c0", "1:1/6 2/6 21:05:00-21:05:06 r7 d6 c0",
                      "1:1/7 2/6 21:06:00-21:05:06 r0 d86346 c0"}},
        ScenarioCase{"SessionBeforeTheOutcomeIsNotRead",
                     {"21:00:00 Processing node 1:1/1", "21:00:01 Session With x Time: 00:05:00",
                      "21:00:02 Connect"},
                     {"1:1/1 2/6 21:00:00-21:00:02 r1 d2 c0"}},
        ScenarioCase{"SessionWithoutTimeOnlyMovesTheEnd",
                     {"21:00:00 Processing node 1:1/1", "21:00:01 Connect",
                      "21:00:09 SESSION WITH 1:1/1"},
                     {"1:1/1 2/6 21:00:00-21:00:09 r1 d9 c0"}},
        ScenarioCase{"SessionTimeStopsAtAMissingColon",
                     {"21:00:00 Processing node 1:1/1", "21:00:01 Connect",
                      "21:00:09 Session With x Time: 1:02"},
                     {"1:1/1 2/6 01:02:00-21:00:09 r1 d71889 c0"}},
        ScenarioCase{"SessionTimeStopsAtAnUnreadableNumber",
                     {"21:00:00 Processing node 1:1/1", "21:00:01 Connect",
                      "21:00:09 Session With x Time: 3:x:5"},
                     {"1:1/1 2/6 03:00:00-21:00:09 r1 d64809 c0"}},
        ScenarioCase{"SessionTimeWithSignsAndBlanks",
                     {"21:00:00 Processing node 1:1/1", "21:00:01 Busy",
                      "21:00:09 Session with x Time:  +1: 2:-5"},
                     {"1:1/1 2/6 01:02:65531-21:00:09 r2 d6358 c0"}},
        ScenarioCase{"SessionTimeWrapsTo16Bits",
                     {"21:00:00 Processing node 1:1/1", "21:00:01 Connect",
                      "21:00:09 Session With x Time: 65537:99999:4294967297"},
                     {"1:1/1 2/6 01:34463:01-21:00:09 r1 d-1909372 c0"}},
        ScenarioCase{"TimeRightAtTheEndOfTheMessage",
                     {"21:00:00 Processing node 1:1/1", "21:00:01 Connect",
                      "21:00:09 Session With x Time:"},
                     {"1:1/1 2/6 21:00:00-21:00:09 r1 d9 c0"}},
        ScenarioCase{"EndMovesWhileNoAttemptIsOpen",
                     {"21:00:00 Processing node 1:1/1", "21:00:05 Busy",
                      "21:00:06 End of connection attempt", "21:30:00 other text",
                      "21:40:00 Processing node 1:1/2", "21:40:05 Processing node 1:1/3"},
                     {"1:1/1 2/6 21:00:00-21:00:05 r2 d5 c0",
                      "1:1/2 2/6 21:40:00-21:30:00 r0 d85800 c0",
                      "1:1/3 2/6 21:40:05-21:30:00 r0 d85795 c0"}},
        ScenarioCase{"NoTaggedLineAfterTheFirst", {}, {}}),
    [](const testing::TestParamInfo<ScenarioCase>& test) { return std::string(test.param.name); });

// The first line of a log opens no attempt, hence the "begin" line in log_of. Here it is the
// Processing line, so the two lines after it find nothing to store.
TEST(ExtractCalls, FirstLineOpensNoAttempt) {
  const std::string log = log_line("06 Mar 21:00:00", "Processing node 1:1/1") +
                          log_line("06 Mar 21:00:05", "Busy") +
                          log_line("06 Mar 21:00:06", "End of connection attempt");
  EXPECT_EQ(extract_from(log).count, 0);
}

// Two attempts are complete before the read fails, yet the count must be 0, with one thread as
// with three.
TEST(ExtractCalls, ReadErrorReturnsNoRecords) {
  ScratchDir dir;
  const std::string bytes = log_of({"21:00:00 Processing node 1:1/1", "21:00:05 Busy",
                                    "21:00:06 Processing node 1:1/2", "21:00:07 Busy",
                                    "21:00:08 Processing node 1:1/3"});
  write_file(dir.path / "test.log", bytes);
  // The log yields its bytes, then fails the read that reaches its end.
  const ReadFault fault{static_cast<std::int64_t>(bytes.size()), EIO};
  for (unsigned threads : {1u, 3u}) {
    ToldLog told;
    OpenedLog log = told.open((dir.path / "test.log").string().c_str(), ReadOptions{threads, 64, 64, 1}, fault);
    const std::int16_t count = told.read(log).count;
    const std::string out = told.text();
    EXPECT_EQ(count, 0);
    // 5 is EIO on Linux and the words are the C library's text for it, so this expectation depends
    // on the platform.
    EXPECT_EQ(out, std::string(kBegin) + "fgets error (5): Input/output error\n\n" + kEnd);
    EXPECT_TRUE(log.records->read_failed());
  }
}

// The duration stays 0 throughout: a session line changes the start clock, and append_call works
// out the duration later.
TEST(NoteSessionLine, ChangesOnlyWhatItNames) {
  const auto note_session_line = [](CallRecord& call, const char* message) {
    note_session_record(call, message_record(message));
  };
  CallRecord record = make_call(1, 1, 1, {2, 6, 21, 0, 0}, {2, 6, 21, 0, 5}, 2);
  note_session_line(record, "Other words ");
  EXPECT_EQ(call_text(record), "1:1/1 2/6 21:00:00-21:00:05 r2 d0 c0");
  note_session_line(record, "Session With Time: 00:10:00 ");
  EXPECT_EQ(call_text(record), "1:1/1 2/6 00:10:00-21:00:05 r2 d0 c0");
  // Just the hour is readable, so 5 replaces it and the earlier 10 minutes stay. "No Dial Tone"
  // counts at the beginning of a message, so the result is still 2 here.
  note_session_line(record, "Session With x Time: 5 No Dial Tone ");
  EXPECT_EQ(call_text(record), "1:1/1 2/6 05:10:00-21:00:05 r2 d0 c0");
  note_session_line(record, "no dial tone ");
  EXPECT_EQ(record.result, 5);
}

// 0 is both the slot of the unknown type and the answer for no match. A name must stand in full at
// the first character, so "Connec " and " Busy " give 0.
TEST(ResultTypeOf, NamesInSlotOrder) {
  EXPECT_EQ(result_type_of("*Unknown Result Type* "), 0);
  EXPECT_EQ(result_type_of("Connec "), 0);
  EXPECT_EQ(result_type_of("CONNECT "), 1);
  EXPECT_EQ(result_type_of("busy "), 2);
  EXPECT_EQ(result_type_of("No Answer "), 3);
  EXPECT_EQ(result_type_of("Other node sending "), 7);
  EXPECT_EQ(result_type_of(" Busy "), 0);
}

}  // namespace
