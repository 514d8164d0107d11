// The report's fixed lines, row cells, shares, totals and time texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "calls/clock.h"
#include "common/result_type.h"
#include "report/report_layout.h"
#include "report/report_rows.h"
#include "support/call_text.h"

namespace {

// Checks the report's fixed lines and the functions that fill one row. Each row test starts from
// blank_row(), lets one fill function write its cells, then uses cells() to cut out positions by
// index, both ends included. Position 0 is the left border and 70 the right one, so the text
// between them is 69 wide. The tests compare the filled positions and, for most rows, also the
// ones that must stay blank.
std::string cells(const ReportRow& row, int first, int last) {
  return std::string(row.text + first, row.text + last + 1);
}

TEST(ReportLayout, WholeLinesAre71BytesAndCrLf) {
  // The loop can only cover whole lines, so the two short labels compared at the end must have
  // indexes above kBottomBorder.
  for (int i = 0; i <= kBottomBorder; ++i) {
    const std::string line = report_layout[i];
    // Stops the test on a wrong length, as substr(71) would throw on a line shorter than 71 bytes.
    ASSERT_EQ(line.size(), 73u) << i;
    EXPECT_EQ(line.substr(71), "\r\n") << i;
  }
  EXPECT_EQ(std::string(report_layout[kTopBorder]),
            "\xDA" + std::string(69, '\xC4') + "\xBF\r\n");
  EXPECT_EQ(std::string(report_layout[kBlankRow]), "\xB3" + std::string(69, ' ') + "\xB3\r\n");
  EXPECT_EQ(std::string(report_layout[kBottomBorder]),
            "\xD4" + std::string(69, '\xCD') + "\xBE\r\n");
  const std::string frame = report_layout[kHeadingFrame];
  const std::string close = report_layout[kHeadingClose];
  // The column dividers must stand at the same positions in the frame, the heading text and the
  // closing line, or the columns would not join up.
  for (int position : {14, 19, 24, 45, 52, 60}) {
    EXPECT_EQ(frame[position], '\xD1');
    EXPECT_EQ(close[position], '\xCF');
    EXPECT_EQ(report_layout[kHeadingLine1][position], '\xB3');
  }
  EXPECT_EQ(std::string(report_layout[kTotalLabel]), "*Total Attempts*");
  EXPECT_EQ(std::string(report_layout[kPeriodLabel]), "Totals for Period");
}

struct NodeCellCase {
  int zone, net, node, month, day;
  std::string positions_1_to_24;
};

void PrintTo(const NodeCellCase& c, std::ostream* os) {
  *os << c.zone << ":" << c.net << "/" << c.node << " day " << c.day;
}

class FillNodeCells : public testing::TestWithParam<NodeCellCase> {};

// The address goes in first and the month over it from position 16. 32767:32767/32767 has 17
// characters, so Dec replaces its last two.
TEST_P(FillNodeCells, WritesAddressThenMonthAndDayOverIt) {
  const NodeCellCase& c = GetParam();
  ReportRow row = blank_row();
  fill_node_cells(row, make_call(c.zone, c.net, c.node,
                                 {static_cast<std::uint8_t>(c.month),
                                  static_cast<std::uint8_t>(c.day), 0, 0, 0},
                                 {}, 1));
  EXPECT_EQ(cells(row, 1, 24), c.positions_1_to_24);
  EXPECT_EQ(cells(row, 25, 69), std::string(45, ' '));
  EXPECT_EQ(std::string(row.text + 70), "\xB3\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, FillNodeCells,
    testing::Values(NodeCellCase{1, 250, 10, 2, 5, "1:250/10       Mar    5 "},
                    NodeCellCase{1, 250, 10, 2, 100, "1:250/10       Mar   100"},
                    NodeCellCase{32767, 32767, 32767, 11, 31, "32767:32767/327Dec   31 "},
                    NodeCellCase{-32768, -32768, -32768, 12, 1, "-32768:-32768/-???68  1 "},
                    NodeCellCase{0, 0, 0, 0, 255, "0:0/0          Jan   255"}));

struct ResultCellCase {
  std::int32_t count;
  int result;
  std::int32_t total;
  std::string positions_26_to_59;
};

void PrintTo(const ResultCellCase& c, std::ostream* os) {
  *os << c.count << " of " << c.total << " " << result_name(c.result);
}

class FillResultCells : public testing::TestWithParam<ResultCellCase> {};

TEST_P(FillResultCells, WritesNameCountAndShare) {
  const ResultCellCase& c = GetParam();
  ReportRow row = blank_row();
  fill_result_cells(row, c.count, result_name(c.result), c.total);
  EXPECT_EQ(cells(row, 26, 59), c.positions_26_to_59);
  EXPECT_EQ(cells(row, 1, 25), std::string(25, ' '));
  EXPECT_EQ(cells(row, 60, 69), std::string(10, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Shares, FillResultCells,
    testing::Values(
        ResultCellCase{0, 0, 7, "*Unknown Result Type*    0     .00"},
        ResultCellCase{1, 1, 1, "Connect                  1  100.00"},
        ResultCellCase{1, 2, 3, "Busy                     1   33.33"},
        ResultCellCase{2, 3, 3, "No Answer                2   66.67"},
        ResultCellCase{3, 4, 7, "No Carrier               3   42.86"},
        ResultCellCase{1, 5, 19, "No Dialtone              1    5.26"},
        ResultCellCase{1, 6, 2000, "Incoming call            1     .05"},
        ResultCellCase{7, 7, 8, "Other node sending       7   87.50"},
        ResultCellCase{1, 2, 100, "Busy                     1    1.00"},
        ResultCellCase{1, 2, 1000, "Busy                     1     .10"},
        ResultCellCase{1, 2, 10001, "Busy                     1     .01"},
        ResultCellCase{30000, 2, 32767, "Busy                  30000  91.56"},
        ResultCellCase{32767, 1, 32767, "Connect               32767 100.00"}));

TEST(TotalAttemptsRow, SumsLow16BitsIn16Bits) {
  const std::int32_t counts[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(sum_counts(counts, 8), 36);
  EXPECT_EQ(sum_counts(counts, 3), 6);
  const std::int32_t wide[3] = {65536 + 5, 32767, 1};
  // 65541 keeps only its low 16 bits, 5. Then 5 + 32767 + 1 = 32773, which wraps to 32773 - 65536
  // = -32763.
  EXPECT_EQ(sum_counts(wide, 3), -32763);
}

TEST(FillTimeCell, TakesTheFirstEightCharacters) {
  char buffer[kTimeTextSize];
  ReportRow row = blank_row();
  fill_time_cell(row, format_clock({2, 5, 123, 45, 6}, buffer));
  // The clock text 123:45:06 has nine characters. Eight fit in positions 62 to 69, so the last
  // digit is dropped and the border at 70 stays intact.
  EXPECT_EQ(cells(row, 61, 70), " 123:45:0\xB3");
}

}  // namespace
