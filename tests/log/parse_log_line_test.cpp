// Splitting one tagged line into a LogLine: fields, months, messages, cut
// numbers, missing tokens and zero bytes; no field kept from the line before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "log/line_parser.h"

namespace {

// One line to split and every field expected from it. The stamp lists month, day, hour, minute and
// second, with the month counted from 0 and 12 for a missing or unknown one.
struct ParseCase {
  // Becomes part of the test's name, so it must be unique in the list and hold only letters and
  // digits.
  const char* name;
  std::string piece;
  char mark;
  Stamp stamp;
  std::int16_t zone, net, node;  // 0/0/0 on any line but a "Processing node" one
  // Ends in the blank that the parser puts behind every message, even an empty one.
  std::string message;
};

// GoogleTest finds this by argument lookup and shows a failed case by its name instead of its raw
// bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// A literal with a zero byte inside would be cut there on its way into a std::string, so the byte
// is set afterwards. The position must lie within the text.
std::string with_zero(std::string text, std::size_t position) {
  text[position] = '\0';
  return text;
}

class ParseLogLine : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseLogLine, SplitsTheLine) {
  const ParseCase& c = GetParam();
  LogLine line{};
  // Stale address numbers, as an earlier line would leave them: a case that expects 0/0/0 passes
  // only if the parser clears all three.
  line.zone = line.net = line.node = 9;
  parse_log_line(c.piece, line);
  EXPECT_EQ(line.mark, c.mark);
  EXPECT_EQ(line.stamp.month, c.stamp.month);
  EXPECT_EQ(line.stamp.day, c.stamp.day);
  EXPECT_EQ(line.stamp.hour, c.stamp.hour);
  EXPECT_EQ(line.stamp.minute, c.stamp.minute);
  EXPECT_EQ(line.stamp.second, c.stamp.second);
  EXPECT_EQ(line.zone, c.zone);
  EXPECT_EQ(line.net, c.net);
  EXPECT_EQ(line.node, c.node);
  // The conversion stops at the first zero byte, so whatever lies behind the message's end is not
  // compared.
  EXPECT_EQ(std::string(line.message), c.message);
}

// 23 bytes long, so the message begins at offset 23; ZeroByteEndsMessage puts its zero at 25, over
// the blank behind "Bu".
const std::string kLine = "+ 05 Jan 00:12:34 BINK ";
constexpr Stamp kStamp{0, 5, 0, 12, 34};

// Numbers are cut to their field's width, not rejected: hour 300 gives 300 - 256 = 44, day
// 4294967301 gives 5 after wrapping at 2^32, and node 70000 gives 70000 - 65536 = 4464. In
// HugeAddress 65535 becomes -1 in a signed 16-bit field. A carriage return or tab ends the
// message, while a bare line feed stays in it, hence "Busy\n ". Only one blank behind the tag is
// dropped. A zero byte ends the line for all fields behind it, so ZeroByteEndsDate keeps day 5 but
// has no month, time or message.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseLogLine,
    testing::Values(
        ParseCase{"ProcessingNode", kLine + "Processing node 1:234/5\r\n", '+', kStamp, 1, 234,
                  5, "Processing node 1:234/5 "},
        ParseCase{"MonthSmall", "+ 05 jan 00:12:34 BINK Busy\r\n", '+', kStamp, 0, 0, 0, "Busy "},
        ParseCase{"MonthCapitals", "+ 05 JAN 00:12:34 BINK Busy\r\n", '+', kStamp, 0, 0, 0,
                  "Busy "},
        ParseCase{"MonthDec", "+ 31 dEC 23:59:59 BINK Busy\r\n", '+', {11, 31, 23, 59, 59}, 0, 0,
                  0, "Busy "},
        ParseCase{"MonthUnknown", "+ 05 Foo 00:12:34 BINK Busy\r\n", '+', {12, 5, 0, 12, 34}, 0,
                  0, 0, "Busy "},
        ParseCase{"TabEndsMessage", kLine + "Busy\tline 2\r\n", '+', kStamp, 0, 0, 0, "Busy "},
        ParseCase{"TwoBlanksAfterTag", kLine + " Busy\r\n", '+', kStamp, 0, 0, 0, " Busy "},
        ParseCase{"BareLineFeed", kLine + "Busy\n", '+', kStamp, 0, 0, 0, "Busy\n "},
        ParseCase{"CrLfRightAfterTag", "+ 05 Jan 00:12:34 BINK\r\n", '+', kStamp, 0, 0, 0, "\n "},
        ParseCase{"LineFeedRightAfterTag", "+ 05 Jan 00:12:34 BINK\n", '+', kStamp, 0, 0, 0, " "},
        ParseCase{"BlankThenCrLf", kLine + "\r\n", '+', kStamp, 0, 0, 0, "\n "},
        ParseCase{"TabBehindTagJoinsTag", "+ 05 Jan 00:12:34 BINK\tBusy\r\n", '+', kStamp, 0, 0,
                  0, "\n "},
        ParseCase{"HourCutTo8Bits", "+ 05 Jan 300:1:34 BINK Busy\r\n", '+', {0, 5, 44, 1, 34}, 0,
                  0, 0, "Busy "},
        ParseCase{"DayWrapsIn32Bits", "+4294967301 Jan 1 BINK Busy 7 msg\r\n", '+',
                  {0, 5, 1, 0, 0}, 0, 0, 0, "msg "},
        ParseCase{"NodeCutTo16Bits", kLine + "Processing node 1:2/70000\r\n", '+', kStamp, 1, 2,
                  4464, "Processing node 1:2/70000 "},
        ParseCase{"NegativeAddress", kLine + "Processing node -1:+2/-70000\r\n", '+', kStamp, -1,
                  2, -4464, "Processing node -1:+2/-70000 "},
        ParseCase{"HugeAddress", kLine + "Processing node 4294967297:65535/4294967295\r\n", '+',
                  kStamp, 1, -1, -1, "Processing node 4294967297:65535/4294967295 "},
        ParseCase{"PointAfterNode", kLine + "Processing node 1:234/5.2@fidonet\r\n", '+', kStamp,
                  1, 234, 5, "Processing node 1:234/5.2@fidonet "},
        ParseCase{"AddressMissing", kLine + "Processing node\r\n", '+', kStamp, 0, 0, 0,
                  "Processing node "},
        ParseCase{"AddressBehindTab", kLine + "Processing node\t1:2/3\r\n", '+', kStamp, 0, 0, 0,
                  "Processing node "},
        ParseCase{"NodeMissing", kLine + "Processing node 1:2\r\n", '+', kStamp, 1, 2, 0,
                  "Processing node 1:2 "},
        ParseCase{"ProcessingNodeSmall", kLine + "processing node 1:2/3\r\n", '+', kStamp, 0, 0, 0,
                  "processing node 1:2/3 "},
        ParseCase{"OnlyTheTag", "+" + std::string(17, ' ') + "BINK\r\n", '+', {12, 0, 0, 0, 0}, 0, 0, 0,
                  " "},
        ParseCase{"ZeroByteEndsMessage", with_zero(kLine + "Bu sy\r\n", 25), '+', kStamp, 0, 0, 0,
                  "Bu "},
        ParseCase{"ZeroByteEndsDate", with_zero("+ 05 Jan 00:12:34 BINK Busy\r\n", 4), '+',
                  {12, 5, 0, 0, 0}, 0, 0, 0, " "},
        ParseCase{"ZeroByteAsMark", with_zero(". 05 Jan 00:12:34 BINK Busy\r\n", 0), '\0', kStamp,
                  0, 0, 0, "Busy "}),
    [](const testing::TestParamInfo<ParseCase>& test) { return std::string(test.param.name); });

// The prefix of 23 bytes and 232 bytes of text make a piece of 255; with the added blank the
// message needs 233 bytes and its ending zero.
TEST(ParseLogLineMessage, LongestPieceKeepsItsWholeMessage) {
  const std::string text(232, 'x');
  const std::string piece = "+ 05 Jan 00:12:34 BINK " + text;
  ASSERT_EQ(piece.size(), 255u);
  LogLine line{};
  parse_log_line(piece, line);
  EXPECT_EQ(std::string(line.message), text + " ");
}

// 12 is the answer for no match, and a shortened or longer name is no match either.
TEST(MonthIndex, MatchesWholeNamesInEitherCase) {
  EXPECT_EQ(month_index("Jan"), 0);
  EXPECT_EQ(month_index("fEb"), 1);
  EXPECT_EQ(month_index("DEC"), 11);
  EXPECT_EQ(month_index("???"), 12);
  EXPECT_EQ(month_index("Ja"), 12);
  EXPECT_EQ(month_index("January"), 12);
  EXPECT_EQ(month_index(""), 12);
  // 0xC1 is 'A' (0x41) with the top bit set, so folding by masking bits without checking for a
  // letter first could take this for "JAN".
  EXPECT_EQ(month_index("J\xC1N"), 12);  // only ASCII letters fold
}

}  // namespace
