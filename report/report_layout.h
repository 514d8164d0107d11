// The fixed texts of the report PAV.DLY and the positions of its row cells.
// Frame characters are single bytes of code page 437; every line end is the
// DOS pair CR LF.
#pragma once

// A table line: 71 characters, positions 0 to 70, then CR LF.
inline constexpr int kLineWidth = 71;
// A row buffer: the line, CR LF and the terminator.
inline constexpr int kRowSize = kLineWidth + 3;

enum LayoutIndex {
  kTopBorder,
  kShadedLine,
  kHeadingFrame,
  kHeadingLine1,
  kHeadingLine2,
  kHeadingClose,
  kBlankRow,
  kRowSeparator,
  kBottomBorder,
  kTotalLabel,
  kPeriodLabel,
  kLayoutCount
};

// The heading block is the first six entries.
inline constexpr int kHeadingLineCount = 6;

// The fixed texts, each in a row-sized buffer: entries 0 to 8 are whole lines
// with their line end; 9 and 10 are labels.
struct ReportLayout {
  char text[kLayoutCount][kRowSize];
  constexpr const char* operator[](int index) const { return text[index]; }
};

extern const ReportLayout report_layout;

// Cell positions in a row, counted from the left frame bar.
inline constexpr int kAddressCell = 1;
inline constexpr int kPeriodLabelCell = 6;
inline constexpr int kMonthCell = 16;
inline constexpr int kDayCell = 22;
inline constexpr int kResultCell = 26;
inline constexpr int kCountCell = 48;
inline constexpr int kShareCell = 54;
inline constexpr int kTimeCell = 62;
inline constexpr int kTimeCellWidth = 8;

// The title line, ready for write_report_line.
inline constexpr char kTitleLine[] = "                   Tallimor for\r\n";
