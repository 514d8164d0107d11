// pav-export's texts and dates in process: the time text of every format,
// each record dated by its file, the chart's bars and axis, counts in
// words and file names made valid UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "export/csv_format.h"
#include "export/date_chart.h"
#include "export/date_order.h"
#include "export/history_dates.h"
#include "export/json_format.h"
#include "export/page_text.h"
#include "export/record_formatter.h"
#include "export/text_append.h"
#include "support/call_text.h"

namespace {

struct TimeCase {
  const char* what;
  int result;
  Stamp start;
  std::int32_t duration;
  std::int64_t seconds;
  const char* text;
  const char* page = nullptr;  // the page's text, where it differs: days from 24 hours
};

constexpr std::int32_t kMostNegative = std::numeric_limits<std::int32_t>::min();

// The date of the file the records of a test are read from.
constexpr IsoDate kFileDate{2027, 5, 15};

const TimeCase kTimeCases[] = {
    {"zero", 2, {0, 1, 0, 0, 0}, 0, 0, "00:00:00"},
    {"59 s", 3, {0, 1, 0, 0, 0}, 59, 59, "00:00:59"},
    {"one hour", 2, {0, 1, 0, 0, 0}, 3600, 3600, "01:00:00"},
    {"a day less a second", 3, {0, 1, 0, 0, 0}, 86399, 86399, "23:59:59"},
    {"a day", 3, {0, 1, 0, 0, 0}, 86400, 86400, "24:00:00", "1 day 00:00:00"},
    {"359,999 s", 4, {0, 1, 0, 0, 0}, 359999, 359999, "99:59:59", "4 days 03:59:59"},
    {"360,000 s", 2, {0, 1, 0, 0, 0}, 360000, 360000, "100:00:00", "4 days 04:00:00"},
    {"Connect 145:57:16", 1, {0, 1, 145, 57, 16}, 0, 525436, "145:57:16", "6 days 01:57:16"},
    {"largest Connect clock", 1, {0, 1, 65535, 65535, 65535}, 0, 239923635, "66645:27:15",
     "2,776 days 21:27:15"},
    {"Connect 00:83:44", 1, {0, 1, 0, 83, 44}, 0, 5024, "01:23:44"},
    {"-5 s", 2, {0, 1, 0, 0, 0}, -5, -5, "-00:00:05"},
    {"-3725 s", 7, {0, 1, 0, 0, 0}, -3725, -3725, "-01:02:05"},
    {"most negative", 5, {0, 1, 0, 0, 0}, kMostNegative, kMostNegative, "-596523:14:08",
     "-24,855 days 03:14:08"},
};

CallRecord time_record(const TimeCase& c) {
  CallRecord record = make_call(1, 2, 3, c.start, {0, 1, 0, 0, 0}, c.result);
  record.duration = c.duration;
  record.count = 1;
  return record;
}

// The same time text in the CSV row, the JSON object and the page's totals,
// the hours never cut and a negative count shown with its sign.
TEST(ExportTime, TextOfTheSecondsInEveryFormat) {
  for (const TimeCase& c : kTimeCases) {
    const std::vector<CallRecord> records = {time_record(c)};
    const std::string seconds = std::to_string(c.seconds);
    const std::string csv = format_records(records, ExportFormat::kCsv, "t.dat", kFileDate);
    EXPECT_NE(csv.find("," + seconds + "," + c.text + ",t.dat,,,\r\n"), std::string::npos)
        << c.what << csv;
    const std::string json = format_records(records, ExportFormat::kJson, "t.dat", kFileDate);
    EXPECT_NE(json.find("\"seconds\": " + seconds + ", \"time\": \"" + c.text + "\""),
              std::string::npos)
        << c.what << json;
    const std::string page = format_records(records, ExportFormat::kHtml, "t.dat", kFileDate);
    const std::string page_text = c.page ? c.page : c.text;
    EXPECT_NE(page.find("<td data-field=\"time\">" + page_text + "</td>"), std::string::npos)
        << c.what;
    if (c.result == 1) {
      EXPECT_NE(page.find("<td data-field=\"connect-time\">" + page_text + "</td>"),
                std::string::npos)
          << c.what;
    }
    EXPECT_EQ(time_text(c.seconds), c.text) << c.what;
  }
}

// JSON keeps the record's stored clocks and duration, apart from the
// exported fields, with the month as stored.
TEST(ExportJson, StoredFieldsStandTogether) {
  CallRecord record = make_call(1, 2, 3, {11, 31, 0, 83, 44}, {12, 4, 23, 59, 58}, 1);
  record.duration = -7;
  record.count = 2;
  EXPECT_EQ(format_records({record}, ExportFormat::kJson, "t.dat", kFileDate),
            "[\n  {\"address\": \"1:2/3\", \"zone\": 1, \"net\": 2, \"node\": 3, \"month\": \"Dec\", "
            "\"day\": 31, \"outcome\": \"Connect\", \"result\": 1, \"count\": 2, "
            "\"seconds\": 5024, \"time\": \"01:23:44\", \"stored\": {"
            "\"start\": {\"month\": 11, \"day\": 31, \"hour\": 0, \"minute\": 83, \"second\": 44}, "
            "\"end\": {\"month\": 12, \"day\": 4, \"hour\": 23, \"minute\": 59, \"second\": 58}, "
            "\"duration\": -7}, \"file\": \"t.dat\", "
            "\"system\": null, \"location\": null, \"listed\": null}\n]\n");
}

using MonthDay = std::pair<int, int>;
using FileDays = std::vector<MonthDay>;

CallRecord busy_on(int month, int day, int node = 3) {
  const Stamp stamp{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day), 9, 0, 0};
  CallRecord record = make_call(1, 2, node, stamp, stamp, 2);
  record.count = 1;
  return record;
}

// A pav.dat file of its date that holds one attempt on each of its days.
struct DatedFile {
  IsoDate date;
  FileDays days;
};

// The span of the page of the files.
DateSpan span_of_files(const std::vector<DatedFile>& files) {
  PageSums sums;
  for (const DatedFile& file : files) {
    for (auto [month, day] : file.days) sums.add(busy_on(month, day), file.date);
  }
  return sums.span();
}

IsoDate next_day(IsoDate date) {
  const int days_in_month[12] = {31, is_leap_year(date.year) ? 29 : 28, 31, 30, 31, 30,
                                 31, 31, 30, 31, 30, 31};
  if (++date.day <= days_in_month[date.month]) return date;
  date.day = 1;
  if (++date.month < 12) return date;
  date.month = 0;
  ++date.year;
  return date;
}

// The nightly files from one day to another (both included), each of its
// own day and dated by it.
std::vector<DatedFile> daily_files(IsoDate from, IsoDate to) {
  std::vector<DatedFile> files;
  for (IsoDate day = from;; day = next_day(day)) {
    files.push_back({day, {{day.month, day.day}}});
    if (day == to) break;
  }
  return files;
}

std::vector<DatedFile> without(std::vector<DatedFile> files, const std::vector<MonthDay>& days) {
  std::erase_if(files, [&](const DatedFile& file) {
    return std::find(days.begin(), days.end(), file.days.front()) != days.end();
  });
  return files;
}

std::vector<DatedFile> with_stray(std::vector<DatedFile> files, std::size_t at, MonthDay stray) {
  files[at].days.push_back(stray);
  return files;
}

std::string span_text(const DateSpan& span) {
  if (span.days.empty()) return "";
  return span.text(span.days.front().key, true) + " to " + span.text(span.days.back().key, true);
}

// Each record is dated on its own by its file: the latest date of its month
// and day on or before the file's date, within a year. A stray record from
// months back stands before its file and moves no other file's records;
// every day of the span is a day of the chart, with or without attempts.
TEST(ExportDates, EachRecordIsDatedByItsFile) {
  const struct {
    const char* what;
    std::vector<DatedFile> files;
    const char* span;
    std::size_t days;
    std::int64_t empty;
  } cases[] = {
      {"365 daily files", daily_files({2027, 0, 1}, {2027, 11, 31}),
       "Jan 1, 2027 to Dec 31, 2027", 365, 0},
      {"a two-day outage", without(daily_files({2027, 0, 1}, {2027, 11, 31}), {{7, 10}, {7, 11}}),
       "Jan 1, 2027 to Dec 31, 2027", 365, 2},
      {"an outage at the start of the year",
       without(daily_files({2027, 0, 1}, {2027, 11, 31}), {{0, 1}}),
       "Jan 2, 2027 to Dec 31, 2027", 364, 0},
      {"over New Year", daily_files({2026, 11, 20}, {2027, 0, 10}),
       "Dec 20, 2026 to Jan 10, 2027", 22, 0},
      {"a leap year", daily_files({2028, 0, 1}, {2028, 11, 31}),
       "Jan 1, 2028 to Dec 31, 2028", 366, 0},
      {"two years", daily_files({2025, 0, 1}, {2026, 11, 31}), "Jan 1, 2025 to Dec 31, 2026",
       730, 0},
      {"one file over New Year", {{{2027, 0, 3}, {{0, 1}, {0, 3}, {11, 31}}}},
       "Dec 31, 2026 to Jan 3, 2027", 4, 1},
      {"one file in one year", {{{2027, 5, 1}, {{2, 5}, {5, 1}}}}, "Mar 5, 2027 to Jun 1, 2027",
       89, 87},
      {"one file of Jan 1 and Jul 2", {{{2027, 6, 2}, {{0, 1}, {6, 2}}}},
       "Jan 1, 2027 to Jul 2, 2027", 183, 181},
      {"one file on Feb 29", {{{2028, 2, 1}, {{1, 29}, {2, 1}}}}, "Feb 29, 2028 to Mar 1, 2028",
       2, 0},
      {"Feb 29 with no leap year in reach", {{{2027, 2, 1}, {{1, 29}, {2, 1}}}},
       "Mar 1, 2027 to Mar 1, 2027", 1, 0},
      {"files that repeat the day before",
       {{{2026, 11, 31}, {{11, 31}}},
        {{2027, 0, 1}, {{11, 31}, {0, 1}}},
        {{2027, 0, 2}, {{0, 1}, {0, 2}}}},
       "Dec 31, 2026 to Jan 2, 2027", 3, 0},
      {"a log never rotated",
       {{{2027, 0, 1}, {{0, 1}}},
        {{2027, 0, 2}, {{0, 1}, {0, 2}}},
        {{2027, 0, 3}, {{0, 1}, {0, 2}, {0, 3}}}},
       "Jan 1, 2027 to Jan 3, 2027", 3, 0},
      {"a stray date from months back",
       with_stray(daily_files({2027, 5, 1}, {2027, 5, 30}), 9, {2, 2}),
       "Mar 2, 2027 to Jun 30, 2027", 121, 90},
      {"a stray date within the span",
       with_stray(daily_files({2027, 0, 1}, {2027, 5, 30}), 150, {2, 2}),
       "Jan 1, 2027 to Jun 30, 2027", 181, 0},
      {"stray dates later in the year than their files",
       with_stray(with_stray(daily_files({2026, 2, 1}, {2026, 2, 5}), 1, {6, 20}), 2, {9, 1}),
       "Jul 20, 2025 to Mar 5, 2026", 229, 222},
  };
  for (const auto& c : cases) {
    const DateSpan span = span_of_files(c.files);
    EXPECT_EQ(span_text(span), c.span) << c.what;
    EXPECT_EQ(span.days.size(), c.days) << c.what;
    EXPECT_EQ(span.empty_days, c.empty) << c.what;
  }
}

// A history's days have calendar years: Feb 29 only in a leap year, and the
// year named where the span crosses one.
TEST(ExportDates, HistoryDaysHaveCalendarYears) {
  PageSums sums;
  sums.add_dated(busy_on(1, 28), day_key(2027, calendar_day(1, 28)));
  sums.add_dated(busy_on(2, 1), day_key(2027, calendar_day(2, 1)));
  DateSpan span = sums.span();
  EXPECT_EQ(span.days.size(), 2u);
  EXPECT_FALSE(span.crosses_year());
  sums.add_dated(busy_on(1, 29), day_key(2028, calendar_day(1, 29)));
  span = sums.span();
  EXPECT_EQ(span.days.size(), 366u + 1);  // Feb 28, 2027 to Feb 29, 2028
  EXPECT_TRUE(span.crosses_year());
  EXPECT_EQ(span.text(span.days.back().key, true), "Feb 29, 2028");
}

std::vector<DatedFile> one_file(IsoDate date, const FileDays& days) { return {{date, days}}; }

TEST(ExportChart, OneBarPerDayUpToSixtyThenOnePerWeek) {
  const std::vector<DatedFile> year_files = daily_files({2028, 0, 1}, {2028, 11, 31});
  const std::vector<DatedFile> sixty(year_files.begin(), year_files.begin() + 60);
  EXPECT_EQ(chart_bars(span_of_files(sixty)).size(), 60u);
  // Two dates, 59 days apart: 60 bars, the days between empty.
  const std::vector<ChartBar> apart =
      chart_bars(span_of_files(one_file({2028, 1, 29}, {{0, 1}, {1, 29}})));
  ASSERT_EQ(apart.size(), 60u);
  EXPECT_EQ(apart[1].label, "Jan 2");
  EXPECT_EQ(apart[1].totals.attempts(), 0);

  const std::vector<ChartBar> year = chart_bars(span_of_files(year_files));
  ASSERT_EQ(year.size(), 53u);
  EXPECT_EQ(year.front().label, "Jan 1");
  EXPECT_EQ(year.front().range, "Jan 1 to Jan 7");
  EXPECT_EQ(year.front().totals.attempts(), 7);
  // The last week of the year has two days, and says so.
  EXPECT_EQ(year.back().label, "Dec 30, 2 days");
  EXPECT_EQ(year.back().range, "Dec 30 to Dec 31 (2 days)");
  EXPECT_EQ(year.back().totals.attempts(), 2);

  // 61 dates over New Year, some weeks empty, and the unknown dates last;
  // the labels name the year where it changes.
  FileDays winter;
  for (int day = 1; day <= 31; ++day) winter.emplace_back(11, day);
  for (int day = 1; day <= 28; ++day) winter.emplace_back(1, day);
  winter.emplace_back(12, 1);
  winter.emplace_back(12, 2);
  const std::vector<ChartBar> bars = chart_bars(span_of_files(one_file({2027, 1, 28}, winter)));
  std::vector<std::string> labels;
  std::int64_t attempts = 0;
  for (const ChartBar& bar : bars) {
    labels.push_back(bar.label);
    attempts += bar.totals.attempts();
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Dec 1, 2026", "Dec 8", "Dec 15", "Dec 22",
                                              "Dec 29", "Jan 5, 2027", "Jan 12", "Jan 19",
                                              "Jan 26", "Feb 2", "Feb 9", "Feb 16",
                                              "Feb 23, 6 days", "unknown date"}));
  EXPECT_EQ(bars[4].range, "Dec 29, 2026 to Jan 4, 2027");
  // The span ends on Feb 28: its last week is cut there.
  EXPECT_EQ(bars[12].range, "Feb 23, 2027 to Feb 28, 2027 (6 days)");
  EXPECT_EQ(bars[5].totals.attempts(), 0);
  EXPECT_EQ(attempts, 61);
}

// A history's bars over New Year name the year on the first bar and on the
// first of the new year, and every range names it.
TEST(ExportChart, HistoryLabelsNameTheYearWhereItChanges) {
  PageSums sums;
  sums.add_dated(busy_on(11, 30), day_key(2026, calendar_day(11, 30)));
  sums.add_dated(busy_on(0, 2), day_key(2027, calendar_day(0, 2)));
  const std::vector<ChartBar> bars = chart_bars(sums.span());
  std::vector<std::string> labels, ranges;
  for (const ChartBar& bar : bars) {
    labels.push_back(bar.label);
    ranges.push_back(bar.range);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Dec 30, 2026", "Dec 31", "Jan 1, 2027", "Jan 2"}));
  EXPECT_EQ(ranges.front(), "Dec 30, 2026");
  EXPECT_EQ(ranges.back(), "Jan 2, 2027");
}

// The page of files over New Year: its title names the span, the heading
// counts the day without attempts, which the chart draws as an empty bar,
// the unknown date reads as words, and each node never connected says when
// it was last tried.
TEST(ExportPage, NamesItsSpanAndEveryDayOfIt) {
  RecordFormatter page(ExportFormat::kHtml, {"a.dat", "b.dat"}, {"a.dat", "b.dat"});
  std::string html;
  page.begin(html);
  page.add(busy_on(11, 30, 7), 0, {2026, 11, 31}, html);
  page.add(busy_on(12, 4, 8), 0, {2026, 11, 31}, html);
  page.add(busy_on(0, 1, 7), 1, {2027, 0, 1}, html);
  page.finish(html);
  for (const char* part : {
           "<title>Outbound call attempts, Dec 30, 2026 to Jan 1, 2027</title>",
           "<h1>Outbound call attempts, Dec 30, 2026 to Jan 1, 2027</h1>",
           "<strong id=\"dates\">Dec 30, 2026 to Jan 1, 2027 and an unknown date</strong>",
           "<span id=\"empty-days\">1 day without attempts</span>",
           "<title>Dec 31, 2026: no attempts</title>",
           "<title>unknown date, Busy: 1 of 1 attempt</title>",
           ">unknown date</text>",
           "<th>Last tried</th>",
           "<td data-field=\"address\">1:2/7</td>",
           "<td data-field=\"last-tried\">Jan 1, 2027</td>",
           "<td data-field=\"last-tried\">unknown date</td>",
       }) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(html.find("???"), std::string::npos);
}

// A record takes the year that puts its month and day on or before its
// file's date, no more than a year before; a day the month lacks in that
// year is an unknown date.
TEST(ExportHistoryDates, RecordsTakeTheYearOnOrBeforeTheFile) {
  const struct {
    int month, day;
    const char* file;
    const char* date;  // empty for an unknown date
  } cases[] = {
      {0, 1, "2027-01-01", "2027-01-01"},   {11, 31, "2027-01-01", "2026-12-31"},
      {0, 2, "2027-01-01", "2026-01-02"},   {5, 15, "2027-06-14", "2026-06-15"},
      {5, 14, "2027-06-14", "2027-06-14"},  {1, 29, "2028-03-01", "2028-02-29"},
      {1, 29, "2027-03-01", ""},            {1, 29, "2028-02-28", ""},
      {3, 31, "2027-05-01", ""},            {0, 0, "2027-05-01", ""},
      {12, 5, "2027-05-01", ""},
  };
  for (const auto& c : cases) {
    const std::optional<IsoDate> file = parse_iso_date(c.file);
    ASSERT_TRUE(file) << c.file;
    const std::optional<IsoDate> date = record_date(c.month, c.day, *file);
    EXPECT_EQ(date ? iso_text(*date) : "", c.date) << c.month << " " << c.day << " " << c.file;
    EXPECT_EQ(record_year(c.month, c.day, *file), date ? date->year : file->year);
  }
  for (const char* bad : {"2027-02-29", "2027-13-01", "2027-00-10", "2027-1-1", "27-01-01",
                          "2027-01-01x", "2027/01/01", "0000-01-01", ""}) {
    EXPECT_FALSE(parse_iso_date(bad)) << bad;
  }
  EXPECT_TRUE(parse_iso_date("2028-02-29"));
}

// A node's sums stay exact past 2^32 attempts, and the nodes rank by
// attempts, equal ones in the order first read, the rest summed in one row.
TEST(ExportNodes, SumsPastTwoToThe32AndRanking) {
  PageSums sums;
  CallRecord record = make_call(1, 2, 3, {0, 1, 9, 0, 0}, {0, 1, 9, 0, 20}, 2);
  record.duration = 20;
  record.count = 32767;
  constexpr std::int64_t kRecords = 131080;  // 131080 * 32767 = 2^32 + 131064
  for (std::int64_t i = 0; i < kRecords; ++i) sums.add(record, kFileDate);
  for (int node : {7, 5, 7, 6}) {
    CallRecord other = make_call(1, 2, node, {0, 2, 9, 0, 0}, {0, 2, 9, 0, 20}, 1);
    other.count = 2;
    sums.add(other, kFileDate);
  }
  const NodeRanking top = sums.ranked_nodes(2, false);
  ASSERT_EQ(top.shown.size(), 2u);
  EXPECT_EQ(top.nodes, 4u);
  EXPECT_EQ(top.shown[0].address, "1:2/3");
  EXPECT_EQ(top.shown[0].busy, kRecords * 32767);
  EXPECT_EQ(top.shown[0].connect_seconds, 0);
  EXPECT_EQ(top.shown[1].address, "1:2/7");
  EXPECT_EQ(top.shown[1].connects, 4);
  EXPECT_EQ(top.rest.attempts(), 4);  // 1:2/5 and 1:2/6, in the order read
  const NodeRanking silent = sums.ranked_nodes(100, true);
  ASSERT_EQ(silent.shown.size(), 1u);
  EXPECT_EQ(silent.shown[0].busy, kRecords * 32767);
  EXPECT_EQ(sums.ranked_nodes(3, false).shown[2].address, "1:2/5");
}

// The page's heading names the dates of no known month or day (one the
// month does not have, or Feb 29 with no leap year in the year before its
// file's date) in words.
TEST(ExportDates, HeadingReadsUnknownDatesAsText) {
  const struct {
    std::vector<std::pair<int, int>> month_days;
    IsoDate file_date;
    const char* heading;
  } cases[] = {
      {{{0, 5}, {12, 0}}, {2028, 11, 31}, "Jan 5, 2028 and an unknown date"},
      {{{12, 3}}, {2028, 11, 31}, "an unknown date"},
      {{{12, 0}, {12, 7}}, {2028, 11, 31}, "2 unknown dates"},
      {{{0, 0}, {2, 3}}, {2028, 11, 31}, "Mar 3, 2028 and an unknown date"},
      {{{1, 30}, {12, 1}}, {2028, 11, 31}, "2 unknown dates"},
      {{{3, 31}, {1, 29}}, {2028, 11, 31}, "Feb 29, 2028 and an unknown date"},
      {{{2, 1}, {1, 29}}, {2027, 2, 1}, "Mar 1, 2027 and an unknown date"},
  };
  for (const auto& c : cases) {
    std::vector<CallRecord> records;
    for (auto [month, day] : c.month_days) {
      const Stamp stamp{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day), 1, 0, 0};
      records.push_back(make_call(1, 2, 3, stamp, stamp, 2));
      records.back().count = 1;
    }
    const std::string page = format_records(records, ExportFormat::kHtml, "t.dat", c.file_date);
    EXPECT_NE(page.find(std::string("<strong id=\"dates\">") + c.heading + "</strong>"),
              std::string::npos)
        << c.heading << "\n" << page.substr(page.find("id=\"dates\""), 80);
  }
}

TEST(ExportChart, AxisTicksAreFewAndRound) {
  using Ticks = std::vector<std::int64_t>;
  EXPECT_EQ(axis_ticks(0), (Ticks{0, 1}));
  EXPECT_EQ(axis_ticks(1), (Ticks{0, 1}));
  EXPECT_EQ(axis_ticks(7), (Ticks{0, 2, 4, 6, 8}));
  EXPECT_EQ(axis_ticks(10), (Ticks{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(axis_ticks(99), (Ticks{0, 20, 40, 60, 80, 100}));
  EXPECT_EQ(axis_ticks(32767), (Ticks{0, 10000, 20000, 30000, 40000}));
}

TEST(ExportWords, CountsReadAsEnglish) {
  EXPECT_EQ(counted(1, "attempt"), "1 attempt");
  EXPECT_EQ(counted(0, "attempt"), "0 attempts");
  EXPECT_EQ(counted(9822, "more node"), "9,822 more nodes");
  EXPECT_EQ(grouped(999), "999");
  EXPECT_EQ(grouped(1000), "1,000");
  EXPECT_EQ(grouped(1234567), "1,234,567");
}

TEST(ExportWords, IllFormedUtf8BecomesReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"pav.dat", "pav.dat"},
      {"caf\xC3\xA9.dat", "caf\xC3\xA9.dat"},
      {"caf\xE9.dat", "caf" + r + ".dat"},
      {"\xF0\x9F\x93\x9E", "\xF0\x9F\x93\x9E"},
      {"a\xE2\x82", "a" + r},                 // cut short: one character
      {"\xED\xA0\x80", r + r + r},            // a surrogate
      {"\xC0\xAF", r + r},                    // an overlong form
      {"\xF4\x90\x80\x80", r + r + r + r},    // past U+10FFFF
      {"\xE2\x82\xACx\x80", "\xE2\x82\xACx" + r},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(valid_utf8(text), valid) << text;
}

// The names of a JSON object's members, in order; the object's texts hold no
// quote of their own.
std::vector<std::string> member_names(const std::string& object) {
  std::vector<std::string> names;
  for (std::size_t at = object.find("\": "); at != std::string::npos;
       at = object.find("\": ", at + 1)) {
    const std::size_t open = object.rfind('"', at - 1);
    // Only the members of the row, not those under "stored".
    int depth = 0;
    for (std::size_t i = 0; i < open; ++i) depth += object[i] == '{' ? 1 : object[i] == '}' ? -1 : 0;
    if (depth == 1) names.push_back(object.substr(open + 1, at - open - 1));
  }
  return names;
}

std::vector<std::string> csv_fields(std::string line) {
  std::vector<std::string> fields;
  line.erase(line.size() - 2);  // CR LF
  std::size_t from = 0;
  for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1) {
    fields.push_back(line.substr(from, comma - from));
  }
  fields.push_back(line.substr(from));
  return fields;
}

// Every row has the header's columns, in its order, dated or not, with a
// node's entry or none: a CSV row as many fields as the header names, a JSON
// object those names in order with "stored" in front of the date and file.
TEST(ExportRow, EveryFormatWritesTheHeadersColumnsInOrder) {
  const CallRecord record = make_call(2, 250, 1, {3, 4, 5, 6, 7}, {3, 4, 5, 16, 7}, 2);
  NodeEntry listed{"Sys", "Place", Listing::kNode};
  for (const bool dated : {false, true}) {
    for (const NodeEntry* entry : {static_cast<const NodeEntry*>(nullptr),
                                   static_cast<const NodeEntry*>(&listed)}) {
      const std::optional<std::string_view> date =
          dated ? std::optional<std::string_view>("2027-01-05") : std::nullopt;
      const std::vector<std::string> header = csv_fields(csv_header(dated));
      std::string csv;
      append_csv_row(csv, record, "pav.dat", date, entry);
      EXPECT_EQ(csv_fields(csv).size(), header.size()) << csv;
      std::vector<std::string> expected = header;
      expected.insert(expected.end() - (dated ? 5 : 4), "stored");
      std::string json;
      append_json_object(json, record, "\"pav.dat\"", date, entry);
      EXPECT_EQ(member_names(json), expected) << json;
    }
  }
}

// A name or place from a nodelist that a spreadsheet would take for a
// formula is text in CSV: an apostrophe in front, then quoted as ever; the
// same names stay as they are in JSON, and other columns are not touched.
TEST(ExportRow, NamesThatReadAsFormulasAreTextInCsv) {
  const CallRecord record = make_call(2, 250, 1, {3, 4, 5, 6, 7}, {3, 4, 5, 16, 7}, 2);
  const struct {
    const char* name;
    const char* csv;
  } cases[] = {
      {"=1+2", "'=1+2"},           {"+1", "'+1"},
      {"-2", "'-2"},               {"@SUM(A1)", "'@SUM(A1)"},
      {"\tTab", "'\tTab"},         {"\rReturn", "\"'\rReturn\""},
      {"=HYPERLINK(\"x\",1)", "\"'=HYPERLINK(\"\"x\"\",1)\""},
      {"A=1", "A=1"},              {"Plain BBS", "Plain BBS"},
  };
  for (const auto& c : cases) {
    const NodeEntry entry{c.name, c.name, Listing::kNode};
    std::string csv;
    append_csv_row(csv, record, "pav.dat", std::nullopt, &entry);
    const std::string tail = std::string(",") + c.csv + "," + c.csv + ",node\r\n";
    ASSERT_GE(csv.size(), tail.size());
    EXPECT_EQ(csv.substr(csv.size() - tail.size()), tail) << c.name;
    std::string json;
    append_json_object(json, record, "\"pav.dat\"", std::nullopt, &entry);
    EXPECT_EQ(json.find("'"), std::string::npos) << json;
  }
}

}  // namespace
