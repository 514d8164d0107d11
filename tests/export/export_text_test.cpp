// pav-export's texts and orders in process: the time text of every format,
// the order of dates over New Year, the chart's bars and axis, counts in
// words and file names made valid UTF-8.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "export/date_chart.h"
#include "export/date_order.h"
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
  const char* page = nullptr;  // the page's text, where it differs: days past 99 hours
};

constexpr std::int32_t kMostNegative = std::numeric_limits<std::int32_t>::min();

const TimeCase kTimeCases[] = {
    {"zero", 2, {0, 1, 0, 0, 0}, 0, 0, "00:00:00"},
    {"59 s", 3, {0, 1, 0, 0, 0}, 59, 59, "00:00:59"},
    {"one hour", 2, {0, 1, 0, 0, 0}, 3600, 3600, "01:00:00"},
    {"359,999 s", 4, {0, 1, 0, 0, 0}, 359999, 359999, "99:59:59"},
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
    const std::string csv = format_records(records, ExportFormat::kCsv, "t.dat");
    EXPECT_NE(csv.find("," + seconds + "," + c.text + ",t.dat,,,\r\n"), std::string::npos)
        << c.what << csv;
    const std::string json = format_records(records, ExportFormat::kJson, "t.dat");
    EXPECT_NE(json.find("\"seconds\": " + seconds + ", \"time\": \"" + c.text + "\""),
              std::string::npos)
        << c.what << json;
    const std::string page = format_records(records, ExportFormat::kHtml, "t.dat");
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
  EXPECT_EQ(format_records({record}, ExportFormat::kJson, "t.dat"),
            "[\n  {\"address\": \"1:2/3\", \"zone\": 1, \"net\": 2, \"node\": 3, \"month\": \"Dec\", "
            "\"day\": 31, \"outcome\": \"Connect\", \"result\": 1, \"count\": 2, "
            "\"seconds\": 5024, \"time\": \"01:23:44\", \"stored\": {"
            "\"start\": {\"month\": 11, \"day\": 31, \"hour\": 0, \"minute\": 83, \"second\": 44}, "
            "\"end\": {\"month\": 12, \"day\": 4, \"hour\": 23, \"minute\": 59, \"second\": 58}, "
            "\"duration\": -7}, \"file\": \"t.dat\", "
            "\"system\": null, \"location\": null, \"listed\": null}\n]\n");
}

std::vector<DateTotals> dates_of(const std::vector<std::pair<int, int>>& month_days) {
  std::vector<DateTotals> dates;
  for (auto [month, day] : month_days) {
    DateTotals date;
    date.month = month;
    date.day = day;
    date.totals.counts[2] = 1;
    dates.push_back(date);
  }
  return dates;
}

std::vector<std::string> texts_of(const std::vector<DateTotals>& dates) {
  std::vector<std::string> texts;
  for (const DateTotals& date : dates) texts.push_back(date_text(date.month, date.day));
  return texts;
}

// Given month then day, as the sums hold them; the span starts after the
// longest stretch without attempts, a tie going to calendar order.
TEST(ExportDates, SpanStartsAfterTheLongestGap) {
  struct Case {
    std::vector<std::pair<int, int>> dates;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {{{0, 1}, {11, 31}}, {"Dec 31", "Jan 1"}},
      {{{0, 1}, {0, 2}, {11, 30}, {11, 31}}, {"Dec 30", "Dec 31", "Jan 1", "Jan 2"}},
      {{{2, 5}, {5, 1}}, {"Mar 5", "Jun 1"}},
      {{{0, 1}, {6, 2}}, {"Jan 1", "Jul 2"}},  // 183 days either way
      {{{0, 1}, {11, 31}, {12, 5}, {12, 9}}, {"Dec 31", "Jan 1", "??? 5", "??? 9"}},
      {{{12, 3}}, {"??? 3"}},
      {{{1, 29}, {2, 1}}, {"Feb 29", "Mar 1"}},
      {{{0, 0}, {0, 1}}, {"Jan 0", "Jan 1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts_of(in_span_order(dates_of(c.dates))), c.order);
}

std::vector<std::pair<int, int>> whole_year() {
  std::vector<std::pair<int, int>> days;
  for (int d = 0; d < kCalendarDays; ++d) days.emplace_back(calendar_date(d).month, calendar_date(d).day);
  return days;
}

TEST(ExportChart, OneBarPerDateUpToSixtyThenOnePerWeek) {
  const std::vector<std::pair<int, int>> year_days = whole_year();
  const std::vector<std::pair<int, int>> sixty(year_days.begin(), year_days.begin() + 60);
  EXPECT_EQ(chart_bars(in_span_order(dates_of(sixty))).size(), 60u);

  const std::vector<ChartBar> year = chart_bars(in_span_order(dates_of(year_days)));
  ASSERT_EQ(year.size(), 53u);
  EXPECT_EQ(year.front().label, "Jan 1");
  EXPECT_EQ(year.front().range, "Jan 1 to Jan 7");
  EXPECT_EQ(year.front().totals.attempts(), 7);
  // The last week of the year has two days, and says so.
  EXPECT_EQ(year.back().label, "Dec 30, 2 days");
  EXPECT_EQ(year.back().range, "Dec 30 to Dec 31 (2 days)");
  EXPECT_EQ(year.back().totals.attempts(), 2);

  // 61 dates over New Year, some weeks empty, and the unnamed month last.
  std::vector<std::pair<int, int>> winter;
  for (int day = 1; day <= 31; ++day) winter.emplace_back(11, day);
  for (int day = 1; day <= 28; ++day) winter.emplace_back(1, day);
  winter.emplace_back(12, 1);
  winter.emplace_back(12, 2);
  std::sort(winter.begin(), winter.end());
  const std::vector<ChartBar> bars = chart_bars(in_span_order(dates_of(winter)));
  std::vector<std::string> labels;
  std::int64_t attempts = 0;
  for (const ChartBar& bar : bars) {
    labels.push_back(bar.label);
    attempts += bar.totals.attempts();
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Dec 1", "Dec 8", "Dec 15", "Dec 22", "Dec 29",
                                              "Jan 5", "Jan 12", "Jan 19", "Jan 26", "Feb 2",
                                              "Feb 9", "Feb 16", "Feb 23, 6 days", "???"}));
  EXPECT_EQ(bars[4].range, "Dec 29 to Jan 4");
  // The span ends on Feb 28: its last week is cut there.
  EXPECT_EQ(bars[12].range, "Feb 23 to Feb 28 (6 days)");
  EXPECT_EQ(bars[5].totals.attempts(), 0);
  EXPECT_EQ(attempts, 61);
}

// A node's sums stay exact past 2^32 attempts, and the nodes rank by
// attempts, equal ones in the order first read, the rest summed in one row.
TEST(ExportNodes, SumsPastTwoToThe32AndRanking) {
  PageSums sums;
  CallRecord record = make_call(1, 2, 3, {0, 1, 9, 0, 0}, {0, 1, 9, 0, 20}, 2);
  record.duration = 20;
  record.count = 32767;
  constexpr std::int64_t kRecords = 131080;  // 131080 * 32767 = 2^32 + 131064
  for (std::int64_t i = 0; i < kRecords; ++i) sums.add(record);
  for (int node : {7, 5, 7, 6}) {
    CallRecord other = make_call(1, 2, node, {0, 2, 9, 0, 0}, {0, 2, 9, 0, 20}, 1);
    other.count = 2;
    sums.add(other);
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

// The page's heading names the dates of no known month or day in words.
TEST(ExportDates, HeadingReadsUnknownDatesAsText) {
  const struct {
    std::vector<std::pair<int, int>> month_days;
    const char* heading;
  } cases[] = {
      {{{0, 5}, {12, 0}}, "Jan 5 and an unknown date"},
      {{{12, 3}}, "an unknown date"},
      {{{12, 0}, {12, 7}}, "2 unknown dates"},
      {{{0, 0}, {2, 3}}, "an unknown day of Jan to Mar 3"},
      {{{1, 30}, {12, 1}}, "an unknown day of Feb and an unknown date"},
  };
  for (const auto& c : cases) {
    std::vector<CallRecord> records;
    for (auto [month, day] : c.month_days) {
      const Stamp stamp{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day), 1, 0, 0};
      records.push_back(make_call(1, 2, 3, stamp, stamp, 2));
      records.back().count = 1;
    }
    const std::string page = format_records(records, ExportFormat::kHtml, "t.dat");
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

}  // namespace
