// The layout lines, built once at compile time from their frame bytes.
#include "report/report_layout.h"

#include <string_view>

namespace {

// Composes the frame lines and labels of the report as constant data. A line starts as a framed
// one, then takes column borders and texts, the helpers each changing their own copy and handing
// it on. kLines lists the results in LayoutIndex order, and layout_of copies them into the
// ReportLayout that the row code reads by index.
struct LayoutLine {
  char text[kRowSize];
};

// Borders between the columns of the heading.
constexpr int kColumnBorders[] = {14, 19, 24, 45, 52, 60};

constexpr LayoutLine framed(char left, char fill, char right) {
  LayoutLine line{};
  line.text[0] = left;
  for (int i = 1; i < kLineWidth - 1; ++i) line.text[i] = fill;
  line.text[kLineWidth - 1] = right;
  line.text[kLineWidth] = '\r';
  line.text[kLineWidth + 1] = '\n';
  line.text[kLineWidth + 2] = '\0';
  return line;
}

constexpr LayoutLine with_column_borders(LayoutLine line, char border) {
  for (int position : kColumnBorders) line.text[position] = border;
  return line;
}

// Checks no width and adds no terminator: a text must end before the next border, and a label
// relies on the zeroed LayoutLine it is put into.
constexpr LayoutLine with_text(LayoutLine line, int position, std::string_view text) {
  for (char c : text) line.text[position++] = c;
  return line;
}

// A heading line: the seven column texts between light vertical bars.
constexpr LayoutLine heading(std::string_view address, std::string_view month,
                             std::string_view day, std::string_view result,
                             std::string_view count, std::string_view share,
                             std::string_view time) {
  LayoutLine line = with_column_borders(framed('\xB3', ' ', '\xB3'), '\xB3');
  line = with_text(line, 1, address);
  line = with_text(line, 15, month);
  line = with_text(line, 20, day);
  line = with_text(line, 25, result);
  line = with_text(line, 46, count);
  line = with_text(line, 53, share);
  return with_text(line, 61, time);
}

// The order must match LayoutIndex, whose values are the indexes; the first six also form the
// heading block.
constexpr LayoutLine kLines[kLayoutCount] = {
    framed('\xDA', '\xC4', '\xBF'),
    framed('\xB3', '\xB0', '\xB3'),
    with_column_borders(framed('\xC6', '\xCD', '\xB5'), '\xD1'),
    heading("Zone:Net/Node", "    ", "    ", " Result of          ", "      ", "   Per-",
            "         "),
    heading("    Number   ", " Mon", " Day", " Attempted Call     ", " Count", "   cent",
            " Time    "),
    with_column_borders(framed('\xC6', '\xCD', '\xB5'), '\xCF'),
    framed('\xB3', ' ', '\xB3'),
    framed('\xC3', '\xC4', '\xB4'),
    framed('\xD4', '\xCD', '\xBE'),
    with_text(LayoutLine{}, 0, "*Total Attempts*"),
    with_text(LayoutLine{}, 0, "Totals for Period"),
};

constexpr ReportLayout layout_of(const LayoutLine (&lines)[kLayoutCount]) {
  ReportLayout layout{};
  for (int i = 0; i < kLayoutCount; ++i) {
    for (int k = 0; k < kRowSize; ++k) layout.text[i][k] = lines[i].text[k];
  }
  return layout;
}

}  // namespace

// The header's extern declaration gives this constant external linkage; by itself it would be
// private to this file.
constexpr ReportLayout report_layout = layout_of(kLines);
