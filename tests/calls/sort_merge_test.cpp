// Sort keys and their order, the stable sort, the merge into groups, and the
// clock arithmetic the merge uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calls/call_merge.h"
#include "calls/call_sort.h"
#include "calls/clock.h"
#include "support/call_text.h"
#include "support/capture.h"

namespace {

// The clocks can stay zero, since neither the sort key nor the grouping looks at them.
CallRecord call(int zone, int net, int node, int month, int day, int result) {
  return make_call(zone, net, node,
                   {static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day), 0, 0, 0},
                   {}, result);
}

std::string key_of(const CallRecord& record) {
  // A key can reach 26 characters, as in the last case of SortKey, so the buffer needs room for 27
  // with the ending zero.
  char key[kSortKeySize];
  format_sort_key(record, key);
  return key;
}

// Address parts are padded to four characters, sign included, and month, day and result to two.
// These widths are minimums: 10000 takes five places and shifts what follows.
TEST(SortKey, PadsEachField) {
  EXPECT_EQ(key_of(call(1, 250, 10, 2, 5, 1)), "000102500010020501");
  EXPECT_EQ(key_of(call(1, 10000, 1, 2, 5, 1)), "0001100000001020501");
  EXPECT_EQ(key_of(call(-5, 0, 0, 0, 0, 0)), "-00500000000000000");
  EXPECT_EQ(key_of(call(-32768, -32768, -32768, 255, 255, 7)),
            "-32768-32768-3276825525507");
}

// Keys compare as text, so a wide number can break numeric order: "000110000000...",
// "0001100000001..." and "000110000001..." put net 10000 between nodes 0 and 1 of net 1000.
TEST(CompareCalls, OrdersByTheKeyText) {
  const CallRecord a = call(1, 1000, 0, 2, 5, 1);
  const CallRecord b = call(1, 10000, 1, 2, 5, 1);
  const CallRecord c = call(1, 1000, 1, 2, 5, 1);
  EXPECT_EQ(compare_calls(&a, &b), -1);
  EXPECT_EQ(compare_calls(&b, &c), -1);
  EXPECT_EQ(compare_calls(&c, &a), 1);
  EXPECT_EQ(compare_calls(&a, &a), 0);
  const CallRecord d = call(1000, 10000, 0, 0, 0, 0);
  // Zone 1000 with net 10000 and zone 10001 with net 0 both give "1000100000000000000".
  const CallRecord e = call(10001, 0, 0, 0, 0, 0);
  EXPECT_EQ(compare_calls(&d, &e), 0);  // different addresses, equal keys
  const CallRecord negative = call(-5, 0, 0, 0, 0, 0);
  EXPECT_EQ(compare_calls(&negative, &a), -1);
}

struct SortCase {
  const char* name;
  std::vector<CallRecord> table;
  std::vector<int> order;  // the positions of the input, as sorted
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class SortCalls : public testing::TestWithParam<SortCase> {};

TEST_P(SortCalls, PlacesRecordsInKeyOrder) {
  std::vector<CallRecord> table = GetParam().table;
  // The duration takes no part in the key, so it can carry each record's input position through
  // the sort.
  for (std::size_t i = 0; i < table.size(); ++i) table[i].duration = static_cast<int>(i);
  sort_calls(table.data(), static_cast<std::int16_t>(table.size()));
  std::vector<int> order;
  for (const CallRecord& record : table) order.push_back(record.duration);
  EXPECT_EQ(order, GetParam().order);
}

// Ties keep their input order: in EqualAttemptsApartEndUpTogether the equal records 0 and 2 become
// neighbours in that order. Months count from 0, so March is 2.
INSTANTIATE_TEST_SUITE_P(
    Tables, SortCalls,
    testing::Values(
        SortCase{"ResultsOfOneDay", {call(1, 1, 1, 2, 5, 3), call(1, 1, 1, 2, 5, 1),
                                     call(1, 1, 1, 2, 5, 2)}, {1, 2, 0}},
        SortCase{"MarchBeforeApril", {call(1, 1, 1, 3, 5, 2), call(1, 1, 1, 2, 5, 2)}, {1, 0}},
        SortCase{"JanuaryBeforeDecember",
                 {call(1, 1, 1, 11, 31, 2), call(1, 1, 1, 0, 1, 2), call(1, 1, 1, 12, 1, 2)},
                 {1, 0, 2}},
        SortCase{"EqualAttemptsApartEndUpTogether",
                 {call(1, 1, 2, 2, 5, 2), call(2, 1, 1, 2, 5, 2), call(1, 1, 2, 2, 5, 2),
                  call(1, 1, 1, 2, 5, 2)},
                 {3, 0, 2, 1}},
        SortCase{"WideNumbersByText",
                 {call(1, 1000, 1, 2, 5, 1), call(1, 10000, 1, 2, 5, 1),
                  call(1, 1000, 0, 2, 5, 1)},
                 {2, 1, 0}},
        SortCase{"EqualKeysKeepLogOrder",
                 {call(10001, 0, 0, 0, 0, 0), call(1000, 10000, 0, 0, 0, 0),
                  call(10001, 0, 0, 0, 0, 0)},
                 {0, 1, 2}}),
    [](const testing::TestParamInfo<SortCase>& test) { return std::string(test.param.name); });

// The table is taken by value because the merge works in place. The returned texts cover the
// absorbed records too, not just the group heads.
std::vector<std::string> merged(std::vector<CallRecord> table, int* groups) {
  const std::string out = printed_by([&] {
    *groups = merge_calls(table.data(), static_cast<std::int16_t>(table.size()));
  });
  EXPECT_EQ(out, "");  // the console is app's: merging prints nothing
  std::vector<std::string> texts;
  for (const CallRecord& record : table) texts.push_back(call_text(record));
  return texts;
}

// The duration is set directly, unrelated to the clocks, so the expected texts show which of the
// fields a merge has changed.
CallRecord timed(int result, std::int32_t duration, Stamp start) {
  CallRecord record = make_call(1, 1, 1, start, {2, 5, 9, 9, 9}, result);
  record.duration = duration;
  return record;
}

// The first record of a run gathers the total, 30 + 40 + 25 = 95, and the count 3. The others stay
// in place with their own durations and count 0.
TEST(MergeCalls, SumsDurationsOfOtherOutcomes) {
  int groups = 0;
  const Stamp at{2, 5, 10, 0, 0};
  EXPECT_EQ(merged({timed(2, 30, at), timed(2, 40, at), timed(2, 25, at)}, &groups),
            (std::vector<std::string>{"1:1/1 2/5 10:00:00-09:09:09 r2 d95 c3",
                                      "1:1/1 2/5 10:00:00-09:09:09 r2 d40 c0",
                                      "1:1/1 2/5 10:00:00-09:09:09 r2 d25 c0"}));
  EXPECT_EQ(groups, 1);
}

// For connects the start clock can hold a session length, so the clocks are added: 00:10:00 +
// 00:02:30 = 00:12:30. The head's duration stays 5.
TEST(MergeCalls, SumsConnectClocks) {
  int groups = 0;
  EXPECT_EQ(merged({timed(1, 5, {2, 5, 0, 10, 0}), timed(1, 6, {2, 5, 0, 2, 30})}, &groups),
            (std::vector<std::string>{"1:1/1 2/5 00:12:30-09:09:09 r1 d5 c2",
                                      "1:1/1 2/5 00:02:30-09:09:09 r1 d6 c0"}));
  EXPECT_EQ(groups, 1);
}

TEST(MergeCalls, CountsUnknownOutcomesOnly) {
  int groups = 0;
  EXPECT_EQ(merged({timed(0, 5, {2, 5, 1, 0, 0}), timed(0, 6, {2, 5, 2, 0, 0})}, &groups),
            (std::vector<std::string>{"1:1/1 2/5 01:00:00-09:09:09 r0 d5 c2",
                                      "1:1/1 2/5 02:00:00-09:09:09 r0 d6 c0"}));
  EXPECT_EQ(groups, 1);
}

TEST(MergeCalls, StartsAGroupAtEveryChange) {
  int groups = 0;
  // Neighbours differ in one field at a time: result, day, month, node, net, then zone. The last
  // two are equal, so eight records make seven groups.
  std::vector<CallRecord> table = {call(1, 1, 1, 2, 5, 1), call(1, 1, 1, 2, 5, 2),
                                   call(1, 1, 1, 2, 6, 2), call(1, 1, 1, 3, 6, 2),
                                   call(1, 1, 2, 3, 6, 2), call(1, 2, 2, 3, 6, 2),
                                   call(2, 2, 2, 3, 6, 2), call(2, 2, 2, 3, 6, 2)};
  const std::vector<std::string> texts = merged(table, &groups);
  EXPECT_EQ(groups, 7);
  std::vector<char> counts;
  // The count is the last character of the text as long as it has one digit.
  for (const std::string& text : texts) counts.push_back(text.back());
  EXPECT_EQ(counts, (std::vector<char>{'1', '1', '1', '1', '1', '1', '2', '0'}));
}

TEST(MergeCalls, SingleAndEmptyTables) {
  int groups = -1;
  EXPECT_EQ(merged({call(1, 1, 1, 2, 5, 3)}, &groups).front().back(), '1');
  EXPECT_EQ(groups, 1);
  merged({}, &groups);
  EXPECT_EQ(groups, 0);
}

// 2147483647 + 2 has to wrap to -2147483647. Signed overflow is undefined in C++, so a plain int
// addition cannot be relied on for this.
TEST(MergeCalls, DurationSumsWrapIn32Bits) {
  int groups = 0;
  const Stamp at{2, 5, 0, 0, 0};
  const std::vector<std::string> texts =
      merged({timed(2, 2147483647, at), timed(2, 2, at)}, &groups);
  EXPECT_EQ(texts[0], "1:1/1 2/5 00:00:00-09:09:09 r2 d-2147483647 c2");
}

struct ClockCase {
  Stamp total;
  Stamp amount;
  Stamp sum;
};

void PrintTo(const ClockCase& c, std::ostream* os) {
  *os << c.total.hour << ":" << c.total.minute << ":" << c.total.second << " + "
      << c.amount.hour << ":" << c.amount.minute << ":" << c.amount.second;
}

class AddClock : public testing::TestWithParam<ClockCase> {};

TEST_P(AddClock, CarriesSecondsAndMinutes) {
  Stamp total = GetParam().total;
  add_clock(total, GetParam().amount);
  EXPECT_EQ(total.month, GetParam().sum.month);
  EXPECT_EQ(total.day, GetParam().sum.day);
  EXPECT_EQ(total.hour, GetParam().sum.hour);
  EXPECT_EQ(total.minute, GetParam().sum.minute);
  EXPECT_EQ(total.second, GetParam().sum.second);
}

// Hours do not roll over at 24, and parts above 59 are accepted: 75 minutes 130 seconds become
// 1:17:10. Sums wrap at 16 bits before the carry, so in the last case 65535 + 1 seconds is 0 with
// no carry, and 65535 minutes become 1092 hours 15. The amount's date is ignored.
INSTANTIATE_TEST_SUITE_P(
    Clocks, AddClock,
    testing::Values(ClockCase{{2, 5, 0, 59, 50}, {9, 9, 0, 0, 15}, {2, 5, 1, 0, 5}},
                    ClockCase{{0, 0, 1, 30, 45}, {0, 0, 2, 45, 30}, {0, 0, 4, 16, 15}},
                    ClockCase{{0, 0, 99, 59, 59}, {0, 0, 0, 0, 1}, {0, 0, 100, 0, 0}},
                    ClockCase{{0, 0, 0, 59, 59}, {0, 0, 0, 0, 1}, {0, 0, 1, 0, 0}},
                    ClockCase{{0, 0, 0, 0, 0}, {0, 0, 0, 75, 130}, {0, 0, 1, 17, 10}},
                    ClockCase{{0, 0, 65535, 0, 0}, {0, 0, 1, 60, 0}, {0, 0, 1, 0, 0}},
                    ClockCase{{0, 0, 0, 65535, 65535}, {0, 0, 0, 0, 1}, {0, 0, 1092, 15, 0}}));

TEST(ClearClock, KeepsTheDate) {
  Stamp clock{3, 17, 5, 6, 7};
  clear_clock(clock);
  EXPECT_EQ(clock.month, 3);
  EXPECT_EQ(clock.day, 17);
  // The fields are unsigned and cannot cancel out, so a sum of 0 means that all three are 0.
  EXPECT_EQ(clock.hour + clock.minute + clock.second, 0);
}

}  // namespace
