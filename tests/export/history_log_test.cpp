// A history's log in process: the years a log's lines take from its order,
// the key that makes an attempt count once, and where a read of a log goes
// on from an earlier one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/log_history.h"
#include "export/log_years.h"
#include "support/memory_file_system.h"

namespace {

// "Dec 31 23:00" as a stamp; month 12 for a month the log did not name.
Stamp at(int month, int day, int hour = 12, int minute = 0) {
  // The casts are needed because braces refuse to narrow a plain int into the stamp's smaller
  // fields. Seconds stay 0, so a test that needs them builds its Stamp directly.
  return Stamp{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
               static_cast<std::uint16_t>(hour), static_cast<std::uint16_t>(minute), 0};
}

// Months count from 0, which leaves 12 free as the value past December. Being constants that fit,
// these can stand in a braced Stamp without a cast.
constexpr int Jan = 0, Feb = 1, Mar = 2, Apr = 3, May = 4, Jun = 5, Jul = 6, Sep = 8, Oct = 9,
              Dec = 11;

// One log and the dating expected of it. The stamps carry no year, so years and out_of_order run
// parallel to them, one entry per line.
struct YearCase {
  const char* what;
  std::vector<Stamp> stamps;
  // The file's date, from which the years are worked out. It is no strict upper bound: a last line
  // of Jan 1 in a file of Dec 31, 2026 is still dated 2027.
  IsoDate latest;
  // Where the previous read ended, as a date and seconds into that day; empty when there was none.
  // With an end of Dec 31, 2026 at 23 * 3600 (23:00), a line of Jan 5 must be in 2027 even if the
  // file's date says 2026.
  std::optional<DatedStamp> not_before;
  std::vector<int> years;
  std::vector<bool> out_of_order;  // empty: none
};

// The year turns where the months fall back across New Year, and the end of the log fixes the
// count. In the log of more than a year the last line is Mar 1, 2028; going back, Jan 5 follows
// Dec 20, so that one is 2027, and Feb 10 follows Dec 10, so the first six lines are 2026. A stray
// line must not turn the year: Jul 4 between Dec 31 and Jan 1 is 180 days after its date in 2026
// and 184 days before its date in 2027, so it takes 2026.
const YearCase kYearCases[] = {
    {"one day", {at(Mar, 5, 8), at(Mar, 5, 9)}, {2027, Mar, 6}, {}, {2027, 2027}, {}},
    {"the year moves on across New Year",
     {at(Dec, 30), at(Dec, 31, 23, 59), at(Jan, 1, 0, 1), at(Jan, 2)},
     {2027, Jan, 2}, {}, {2026, 2026, 2027, 2027}, {}},
    {"the last line is the day before the file's time",
     {at(Dec, 31), at(Dec, 31, 23)}, {2027, Jan, 1}, {}, {2026, 2026}, {}},
    {"the last line a day after the file's time: another time zone",
     {at(Dec, 31), at(Jan, 1, 0, 30)}, {2026, Dec, 31}, {}, {2026, 2027}, {}},
    {"a leap day in the file's year",
     {at(Feb, 28), at(Feb, 29), at(Mar, 1)}, {2028, Mar, 1}, {}, {2028, 2028, 2028}, {}},
    {"a leap day takes the last leap year on or before the file's time",
     {at(Feb, 28), at(Feb, 29), at(Mar, 1)}, {2029, Mar, 5}, {}, {2028, 2028, 2028}, {}},
    {"a log of more than a year",
     {at(Jan, 10), at(Mar, 10), at(May, 10), at(Jul, 10), at(Oct, 10), at(Dec, 10),
      at(Feb, 10), at(Apr, 10), at(Jun, 10), at(Sep, 10), at(Dec, 20),
      at(Jan, 5), at(Mar, 1)},
     {2028, Mar, 1}, {},
     {2026, 2026, 2026, 2026, 2026, 2026, 2027, 2027, 2027, 2027, 2027, 2028, 2028}, {}},
    {"one stray line months off",
     {at(Jun, 10), at(Jun, 11), at(Feb, 3), at(Jun, 12)}, {2027, Jun, 12}, {},
     {2027, 2027, 2027, 2027}, {false, false, true, false}},
    {"one stray line ahead",
     {at(Jun, 10), at(Jun, 11), at(Oct, 3), at(Jun, 12)}, {2027, Jun, 12}, {},
     {2027, 2027, 2027, 2027}, {false, false, true, false}},
    {"a clock set back for a stretch",
     {at(Jun, 10), at(Jun, 11), at(Mar, 1), at(Mar, 1, 13), at(Mar, 2), at(Jun, 12),
      at(Jun, 13), at(Jun, 14), at(Jun, 15)},
     {2027, Jun, 20}, {},
     {2027, 2027, 2027, 2027, 2027, 2027, 2027, 2027, 2027},
     {false, false, true, true, true, false, false, false, false}},
    {"a stray line at New Year takes the year nearest its neighbours",
     {at(Dec, 30), at(Dec, 31), at(Jul, 4), at(Jan, 1), at(Jan, 2)}, {2027, Jan, 2}, {},
     {2026, 2026, 2026, 2027, 2027}, {false, false, true, false, false}},
    {"the last line stray: the year comes from the last line in order",
     {at(Jun, 10), at(Jun, 11), at(Jan, 2)}, {2027, Jun, 11}, {}, {2027, 2027, 2027},
     {false, false, true}},
    {"a clock put back an hour is no disorder",
     {at(Oct, 25, 2, 30), at(Oct, 25, 2, 59), at(Oct, 25, 2, 10), at(Oct, 25, 2, 40)},
     {2026, Oct, 25}, {}, {2026, 2026, 2026, 2026}, {}},
    {"a read that goes on does not begin before the last read's end",
     {at(Jan, 5), at(Jan, 6)}, {2026, Jan, 6}, DatedStamp{{2026, Dec, 31}, 23 * 3600},
     {2027, 2027}, {}},
    {"the last read's end within the file's year changes nothing",
     {at(Jan, 5), at(Jan, 6)}, {2027, Jan, 6}, DatedStamp{{2027, Jan, 4}, 0}, {2027, 2027}, {}},
    {"a line without a month has no year",
     {at(Mar, 5), at(12, 5), at(Mar, 6)}, {2027, Mar, 6}, {}, {2027, 0, 2027}, {}},
    {"nothing to date", {}, {2027, Mar, 6}, {}, {}, {}},
};

TEST(HistoryLogYears, TakeTheYearsFromTheLogsOrder) {
  for (const YearCase& c : kYearCases) {
    SCOPED_TRACE(c.what);
    const LogYears got = date_log(c.stamps, YearAnchor{c.latest, c.not_before});
    EXPECT_EQ(got.years, c.years);
    // The result has a flag for every line even when all are in order, and vectors of different
    // sizes never compare equal, so an empty expectation is widened to the log's length first.
    const std::vector<bool> none(c.stamps.size(), false);
    EXPECT_EQ(got.out_of_order, c.out_of_order.empty() ? none : c.out_of_order);
  }
}

TEST(HistoryLogYears, DayNumbersCountFrom1970) {
  EXPECT_EQ(day_number(1970, Jan, 1), 0);
  // February 28 and March 1 are two days apart only when a 29th lies between them. A century is a
  // leap year only if 400 divides it, which separates 2000 from 2100.
  EXPECT_EQ(day_number(2000, Mar, 1) - day_number(2000, Feb, 28), 2);  // 2000 is a leap year
  EXPECT_EQ(day_number(2100, Mar, 1) - day_number(2100, Feb, 28), 1);  // 2100 is none
  // Days before the epoch go on below zero instead of stopping at it.
  EXPECT_EQ(day_number(1969, Dec, 31), -1);
}

// An attempt by node number in a fixed zone and net, opened by the same line that gives its start.
// A test that needs the two to differ changes start afterwards.
LogAttempt attempt(int node, Stamp start, ResultType result, std::int32_t seconds) {
  LogAttempt a;
  a.zone = 1;
  a.net = 250;
  a.node = static_cast<std::int16_t>(node);
  a.start = start;
  a.opened = start;
  a.result = result;
  a.seconds = seconds;
  return a;
}

struct KeyCase {
  const char* what;
  std::vector<LogAttempt> attempts;
  std::vector<int> years;
  // For each attempt, how many equal ones came before it in the same read.
  std::vector<std::uint32_t> ordinals;
};

// Equal attempts need not be neighbours to be counted: in the second case node 10 gets 0, 1 and 2
// although node 11 stands between its first two. A change of node, start, outcome, length or year
// begins again at 0.
const KeyCase kKeyCases[] = {
    {"different attempts are each the first of their key",
     {attempt(10, at(Mar, 5, 8), kBusy, 20), attempt(11, at(Mar, 5, 8), kBusy, 20),
      attempt(10, at(Mar, 5, 9), kBusy, 20), attempt(10, at(Mar, 5, 8), kNoAnswer, 20),
      attempt(10, at(Mar, 5, 8), kBusy, 21)},
     {2027, 2027, 2027, 2027, 2027}, {0, 0, 0, 0, 0}},
    {"equal attempts in one second are counted",
     {attempt(10, at(Mar, 5, 8), kBusy, 20), attempt(11, at(Mar, 5, 8), kBusy, 20),
      attempt(10, at(Mar, 5, 8), kBusy, 20), attempt(10, at(Mar, 5, 8), kBusy, 20)},
     {2027, 2027, 2027, 2027}, {0, 0, 1, 2}},
    {"the same month and day of another year is another key",
     {attempt(10, at(Mar, 5, 8), kBusy, 20), attempt(10, at(Mar, 5, 8), kBusy, 20)},
     {2027, 2028}, {0, 0}},
};

TEST(HistoryAttemptKeys, CountEqualAttemptsOfOneRead) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.what);
    const std::vector<AttemptKey> keys = attempt_keys(c.attempts, c.years);
    ASSERT_EQ(keys.size(), c.attempts.size());
    std::vector<std::uint32_t> ordinals;
    for (const AttemptKey& key : keys) ordinals.push_back(key.ordinal);
    EXPECT_EQ(ordinals, c.ordinals);
  }
  // The key holds the node, the start second with its year, outcome and length.
  const std::vector<AttemptKey> keys =
      attempt_keys({attempt(10, Stamp{Mar, 5, 8, 1, 2}, kConnect, 95)}, {2027});
  // The clock 08:01:02 is held as seconds of the day, 8 * 3600 + 62 = 28862; the final 0 is the
  // ordinal.
  EXPECT_EQ(keys[0], (AttemptKey{1, 250, 10, 2027, Mar, 5, 8 * 3600 + 62, kConnect, 95, 0}));
}

// A read's attempts dated by the lines that opened them, between its first
// and last tagged lines; one left open by the read before keeps its year.
TEST(HistoryLogYears, DateAReadItsLinesAndTheAttemptLeftOpen) {
  LogContents contents;
  contents.saw_tagged_line = true;
  // The first attempt below opened on Dec 30, before this period begins, as one carried over from
  // an earlier read does.
  contents.period = Period{at(Dec, 31, 21), at(Jan, 1, 23)};
  contents.attempts = {attempt(10, at(Dec, 30, 23, 50), kBusy, 20),
                       attempt(10, at(Dec, 31, 22), kBusy, 20),
                       attempt(11, at(Mar, 3), kNoAnswer, 45),
                       attempt(10, at(Jan, 1, 1), kBusy, 20)};
  // Opened by a line other than the start: a Connect's clock is its connect time.
  contents.attempts[1].start = at(Dec, 31, 0, 4);
  // The flag says the first attempt was already open, so it keeps the 2025 passed in, where the
  // lines alone would give 2026. The stray Mar 3 is 62 days after Dec 31, 2026 but 303 days after
  // its own date in 2026, hence 2027.
  const DatedRead read = date_read(contents, true, 2025, YearAnchor{{2027, Jan, 2}, {}});
  // The stray Mar 3 lies nearer Dec 31 in the year after.
  EXPECT_EQ(read.years, (std::vector<int>{2025, 2026, 2027, 2027}));
  EXPECT_EQ(read.out_of_order, (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(read.out_of_order_count, 1u);
  // The first and last years belong to the period's lines, so the carried attempt's 2025 does not
  // show here.
  EXPECT_EQ(read.first_year, 2026);
  EXPECT_EQ(read.last_year, 2027);
  // Without the flag the first attempt is dated along with the others, and the year argument of 0
  // has no effect.
  const DatedRead whole = date_read(contents, false, 0, YearAnchor{{2027, Jan, 2}, {}});
  EXPECT_EQ(whole.years.front(), 2026);
  EXPECT_EQ(date_read(LogContents{}, false, 0, YearAnchor{{2027, Jan, 2}, {}}).years.size(), 0u);
}

// The state has a negative zone, the largest 16-bit net and an opening stamp unlike the start, so
// a lost sign, a cut number or mixed-up stamps would show.
TEST(HistoryAttemptKeys, StateOfAScanKeptAsTextComesBack) {
  ScanState state;
  state.in_attempt = true;
  state.record.zone = -3;
  state.record.net = 32767;
  state.record.node = 7;
  state.record.result = kConnect;
  state.record.start = Stamp{Dec, 31, 0, 4, 10};
  state.record.end = Stamp{Jan, 1, 23, 59, 59};
  state.opened = Stamp{Dec, 31, 23, 58, 1};
  const std::optional<ScanState> back = scan_state_of(scan_state_text(state));
  ASSERT_TRUE(back);
  EXPECT_EQ(scan_state_text(*back), scan_state_text(state));
  // Equal texts cannot reveal a field that the text leaves out, so two values are also read from
  // the restored state itself.
  EXPECT_EQ(back->opened.minute, 58);
  EXPECT_EQ(back->record.net, 32767);
  // Too few numbers give no state at all, not one filled up with defaults.
  EXPECT_FALSE(scan_state_of("1 2 3"));
}

// Where a read of a plain log goes: on from the last read's end when the
// log is the same file and the bytes before that end are the same, from
// its start when rotated, cut or replaced; up to its last line feed.
struct PlanCase {
  const char* what;
  std::string before_bytes;  // the log at the last read ("" for none)
  std::string bytes;         // the log now
  // Makes the log another file while its earlier bytes may still match, so that only the identity
  // can tell them apart.
  bool new_identity;
  bool goes_on;
  // Byte offsets, with end one past the last line feed: "a\nbb\nccc" ends at 5, and "ccc" waits
  // for a later read.
  std::int64_t begin, end;
};

// A log goes on only if its identity, its length and its earlier bytes all agree with the mark.
// The rotated case keeps the first five bytes and fails on identity alone; the cut one has 5 bytes
// against a mark at 9; the replaced one differs in its first byte.
const PlanCase kPlanCases[] = {
    {"never read: from the start to the last line feed", "", "a\nbb\nccc", false, false, 0, 5},
    {"grown: on from the last read's end", "a\nbb\n", "a\nbb\nccc\nd", false, true, 5, 9},
    {"the last piece without a line feed is read once it has one", "a\nbb\nccc",
     "a\nbb\nccc\n", false, true, 5, 9},
    {"not grown: nothing to read", "a\nbb\n", "a\nbb\n", false, true, 5, 5},
    {"rotated: another file under the name", "a\nbb\n", "a\nbb\nccc\n", true, false, 0, 9},
    {"cut below the last read's end", "a\nbb\nccc\n", "a\nbb\n", false, false, 0, 5},
    {"replaced with other bytes of the same length", "a\nbb\n", "x\nbb\nccc\n", false, false,
     0, 9},
};

TEST(HistoryLogReads, GoOnOnlyFromTheSameBytes) {
  for (const PlanCase& c : kPlanCases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    std::optional<LogMark> before;
    if (!c.before_bytes.empty()) {
      files.files["log"] = c.before_bytes;
      LogReadPlan first;
      // The mark comes from planning a first read of the old bytes, not from numbers written by
      // hand, so both halves of the round trip are tested.
      ASSERT_FALSE(plan_log_read(files, "log", *files.status("log"), std::nullopt, first));
      before = first.mark;
    }
    files.files["log"] = c.bytes;
    FileStatus status = *files.status("log");
    // The status is a copy, so this changes the identity the plan is given and leaves the stored
    // file alone.
    if (c.new_identity) ++status.inode;
    LogReadPlan plan;
    ASSERT_FALSE(plan_log_read(files, "log", status, before, plan));
    EXPECT_FALSE(plan.whole);
    EXPECT_EQ(plan.goes_on, c.goes_on);
    EXPECT_EQ(plan.begin, c.begin);
    EXPECT_EQ(plan.end, c.end);
    // The mark stops at the end of the planned bytes, not at the file's size, or the unfinished
    // last line would be skipped by the next read.
    EXPECT_EQ(plan.mark.offset, c.end);
    const std::string read = c.bytes.substr(0, static_cast<std::size_t>(c.end));
    // The checksum covers the log from byte 0 even when the read begins later: going on from 5 to
    // 9, it must match that of all nine bytes, since the next read checks everything before its
    // start.
    EXPECT_EQ(plan.mark.checksum, checksum_of(read.data(), read.size(), kChecksumStart));
  }
}

TEST(HistoryLogReads, ACompressedLogOrStandardInputIsReadWhole) {
  MemoryFileSystem files;
  // The length is given because the fourth byte is zero, which would otherwise end the string
  // early.
  files.files["log.gz"] = std::string("\x1f\x8b\x08\x00", 4) + "rest";
  LogReadPlan plan;
  ASSERT_FALSE(plan_log_read(files, "log.gz", *files.status("log.gz"), std::nullopt, plan));
  EXPECT_TRUE(plan.whole);
  ASSERT_FALSE(plan_log_read(files, "-", *files.status("-"), std::nullopt, plan));
  EXPECT_TRUE(plan.whole);
}

}  // namespace
