// The texts of clocks and of counts of seconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "calls/clock.h"

namespace {

struct SecondsCase {
  std::int32_t seconds;
  std::string text;
};

void PrintTo(const SecondsCase& c, std::ostream* os) { *os << c.seconds; }

class FormatSeconds : public testing::TestWithParam<SecondsCase> {};

TEST_P(FormatSeconds, SplitsIntoHoursMinutesSeconds) {
  char buffer[kTimeTextSize];
  EXPECT_EQ(std::string(format_seconds(GetParam().seconds, buffer)), GetParam().text);
}

// The division truncates toward zero and the parts are shown as unsigned 16-bit numbers. For -95
// they are 0, -1 and -35, hence 00:65535:65501. For 2147483647 the 596523 hours less 9 * 65536
// leave 6699.
INSTANTIATE_TEST_SUITE_P(Times, FormatSeconds,
                         testing::Values(SecondsCase{95, "00:01:35"},
                                         SecondsCase{3725, "01:02:05"},
                                         SecondsCase{0, "00:00:00"},
                                         SecondsCase{86399, "23:59:59"},
                                         SecondsCase{360000, "100:00:00"},
                                         SecondsCase{-95, "00:65535:65501"},
                                         SecondsCase{2147483647, "6699:14:07"},
                                         SecondsCase{-2147483647 - 1, "58837:65522:65528"}));

TEST(FormatClock, PadsToTwoDigits) {
  char buffer[kTimeTextSize];
  EXPECT_EQ(std::string(format_clock({2, 5, 0, 12, 30}, buffer)), "00:12:30");
  EXPECT_EQ(std::string(format_clock({2, 5, 123, 45, 6}, buffer)), "123:45:06");
  // Five digits in each part make the longest text, 17 characters and an ending zero, which
  // kTimeTextSize has to hold.
  EXPECT_EQ(std::string(format_clock({0, 0, 65535, 65535, 65535}, buffer)),
            "65535:65535:65535");
}

}  // namespace
