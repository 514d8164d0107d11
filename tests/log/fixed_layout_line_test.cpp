// The fast path for well-formed lines against the general tokenizer: where
// the fast path takes a piece, both must give the same LogLine; and the
// pieces it must take straight from the read buffer, it takes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "log/fixed_layout_line.h"
#include "log/line_parser.h"
#include "log/log_file.h"

namespace {

struct PieceCase {
  const char* name;
  std::string piece;
  bool fast;   // whether the fast path takes the piece
  bool taken;  // whether it takes the piece straight from the read buffer
};

void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

std::string with_byte(std::string text, std::size_t position, char byte) {
  text[position] = byte;
  return text;
}

const std::string kBusy = "+ 05 Mar 08:00:05 BINK Busy\r\n";

// Both paths start from the same line, its fields filled with values neither
// writes, so that a field one path sets and the other leaves alone shows.
void expect_same_line(const std::string& piece, bool fast, bool taken) {
  LogLine general{};
  general.zone = general.net = general.node = 7;
  std::memset(general.message, 'x', sizeof general.message);
  LogLine common = general;
  parse_general_line(piece, general);
  ASSERT_EQ(parse_fixed_layout_line(piece, common), fast);
  if (!fast) {
    EXPECT_FALSE(taken) << "the table takes a piece the fast path refuses";
    return;
  }
  EXPECT_EQ(common.mark, general.mark);
  EXPECT_EQ(std::memcmp(&common.stamp, &general.stamp, sizeof(Stamp)), 0);
  EXPECT_EQ(common.zone, general.zone);
  EXPECT_EQ(std::string(common.message), std::string(general.message));
}

class FixedLayoutLine : public testing::TestWithParam<PieceCase> {};

TEST_P(FixedLayoutLine, AgreesWithTheTokenizer) {
  expect_same_line(GetParam().piece, GetParam().fast, GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, FixedLayoutLine,
    testing::Values(
        PieceCase{"Plain", kBusy, true, true},
        PieceCase{"BareLineFeed", "+ 05 Mar 08:00:05 BINK Busy\n", true, true},
        PieceCase{"NoLineEnd", "+ 05 Mar 08:00:05 BINK Busy", true, false},
        PieceCase{"NothingBehindTheTag", "+ 05 Mar 08:00:05 BINK ", true, false},
        PieceCase{"LineEndBehindTheTag", "+ 05 Mar 08:00:05 BINK\r\n", false, false},
        PieceCase{"TabsAndReturnsBeforeTheMessage", "+ 05 Mar 08:00:05 BINK \t\r\tBusy\r\n",
                  true, false},
        PieceCase{"OnlyTabsBehindTheTag", "+ 05 Mar 08:00:05 BINK \t\t\r\n", true, false},
        PieceCase{"TabInsideTheMessage", "+ 05 Mar 08:00:05 BINK Busy line\tdropped\r\n", true,
                  false},
        PieceCase{"ReturnInsideTheMessage", "+ 05 Mar 08:00:05 BINK Bu\rsy\r\n", true, false},
        PieceCase{"ZeroInTheMark", with_byte(kBusy, 0, '\0'), true, true},
        PieceCase{"ZeroInTheDay", with_byte(kBusy, 3, '\0'), false, false},
        PieceCase{"ZeroInTheClock", with_byte(kBusy, 13, '\0'), false, false},
        PieceCase{"ZeroStartsTheMessage", with_byte(kBusy, 23, '\0'), true, false},
        PieceCase{"ZeroInsideTheMessage", with_byte(kBusy, 25, '\0'), true, false},
        PieceCase{"TabInsideTheClock", with_byte(kBusy, 11, '\t'), false, false},
        PieceCase{"ReturnInsideTheClock", with_byte(kBusy, 14, '\r'), false, false},
        PieceCase{"BlankInsideTheClock", with_byte(kBusy, 12, ' '), false, false},
        PieceCase{"MissingSecond", "+ 05 Mar 08:00:   BINK Busy\r\n", false, false},
        PieceCase{"DayPast255", "+ 300 Mar 8:00:05 BINK Busy\r\n", false, false},
        PieceCase{"OneDigitDay", "+  5 Mar 08:00:05 BINK Busy\r\n", false, false},
        PieceCase{"MonthInOddCase", "+ 05 mAR 08:00:05 BINK Busy\r\n", true, true},
        PieceCase{"MonthOfNoName", "+ 05 Foo 08:00:05 BINK Busy\r\n", true, true},
        PieceCase{"MonthOfQuestionMarks", "+ 05 ??? 08:00:05 BINK Busy\r\n", false, false},
        PieceCase{"MonthWithAHighByte", with_byte(kBusy, 6, '\xE1'), false, false},
        PieceCase{"MonthWithAnAt", with_byte(kBusy, 6, '@'), false, false},
        PieceCase{"DigitWithTheHighBit", with_byte(kBusy, 9, '\xB0'), false, false},
        PieceCase{"CommaForTheBlank", with_byte(kBusy, 4, ','), false, false},
        PieceCase{"HighByteMark", with_byte(kBusy, 0, '\xFF'), true, true},
        PieceCase{"HighBytesInTheMessage", "+ 05 Mar 08:00:05 BINK \xC4\xCD\xB3\xFF\x8D\x89\r\n",
                  true, true},
        PieceCase{"ByteAbove0DInTheMessage", "+ 05 Mar 08:00:05 BINK Bu\x0Esy\x1F\r\n", true, true},
        PieceCase{"EmptyMessage", "+ 05 Mar 08:00:05 BINK \r\n", true, false},
        PieceCase{"CutInsideTheMessage", "+ 05 Mar 08:00:05 BINK " + std::string(232, 'm'), true,
                  false},
        PieceCase{"ProcessingNode", "+ 05 Mar 08:00:05 BINK Processing node 1:2/3\r\n", true,
                  true}));

// Every message length a piece can hold, so the stop falls on every place of
// the runs the message is searched in, and the piece's end near 255 bytes.
TEST(FixedLayoutLine, AgreesForEveryMessageLengthAndStop) {
  for (std::size_t length = 0; length <= kPieceMax - 23; ++length) {
    using namespace std::string_literals;
    for (const std::string& ending : {"\r\n"s, "\n"s, ""s, "\t\r\n"s, "\0tail\r\n"s}) {
      const std::string piece = "+ 05 Mar 08:00:05 BINK " + std::string(length, 'a') + ending;
      SCOPED_TRACE(testing::Message() << "length " << length);
      // A message ending in its line end, within one read, is taken.
      const bool taken = length > 0 && (ending == "\r\n" || ending == "\n") &&
                         piece.size() <= kPieceMax;
      expect_same_line(piece, true, taken);
    }
  }
}

}  // namespace
