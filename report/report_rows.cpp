// Row cells, shares, totals and time texts of the report.
#include "report/report_rows.h"

#include <cstdio>
#include <cstring>

#include "common/decimal.h"
#include "common/month_names.h"
#include "report/report_file.h"

namespace {

// Large enough for any formatted number of 32 bits and its terminator.
constexpr int kNumberTextSize = 24;
// Large enough for "-32768:-32768/-32768" and its terminator.
constexpr int kAddressTextSize = 24;

// Writes the share of count in total, in hundredths of a percent rounded half
// up, as "ddd.dd" at positions 54 to 59; a share below one percent has no
// digit before the point.
void fill_share_cell(ReportRow& row, std::int32_t count, std::int32_t total) {
  const std::int64_t share = (std::int64_t{count} * 100000 / total + 5) / 10;
  char text[24];
  const long length = put_decimal(text, share, 5, false) - text;  // "%5lld"
  std::memcpy(row.text + kShareCell, text, 3);
  row.text[kShareCell + 3] = '.';
  std::memcpy(row.text + kShareCell + 4, text + length - 2, 2);
  if (row.text[kShareCell + 4] == ' ') row.text[kShareCell + 4] = '0';
}

void fill_count_cell(ReportRow& row, std::int32_t count) {
  char text[kNumberTextSize];
  *put_decimal(text, static_cast<std::int16_t>(count), 4, false) = '\0';  // "%4d"
  put_cell(row, kCountCell, text);
}

}  // namespace

ReportRow blank_row() {
  ReportRow row;
  std::memcpy(row.text, report_layout[kBlankRow], kRowSize);
  return row;
}

void put_cell(ReportRow& row, int position, const char* text) {
  std::memcpy(row.text + position, text, std::strlen(text));
}

void fill_month_cell(ReportRow& row, const Stamp& stamp) {
  std::memcpy(row.text + kMonthCell, month_names[stamp.month], 3);
}

void fill_day_cell(ReportRow& row, const Stamp& stamp) {
  char text[kNumberTextSize];
  *put_decimal(text, stamp.day, 2, false) = '\0';  // "%2d"
  put_cell(row, kDayCell, text);
}

void fill_node_cells(ReportRow& row, const CallRecord& record) {
  char address[kAddressTextSize];  // "%d:%d/%d"
  char* end = put_decimal(address, record.zone, 0, false);
  *end++ = ':';
  end = put_decimal(end, record.net, 0, false);
  *end++ = '/';
  *put_decimal(end, record.node, 0, false) = '\0';
  put_cell(row, kAddressCell, address);
  fill_month_cell(row, record.start);
  fill_day_cell(row, record.start);
}

void fill_result_cells(ReportRow& row, std::int32_t count, const char* name,
                       std::int32_t total) {
  put_cell(row, kResultCell, name);
  fill_count_cell(row, count);
  if (count == 0) {
    std::memcpy(row.text + kShareCell + 3, ".00", 3);
    return;
  }
  fill_share_cell(row, count, total);
}

void fill_time_cell(ReportRow& row, const char* time_text) {
  std::memcpy(row.text + kTimeCell, time_text, kTimeCellWidth);
}

std::int16_t sum_counts(const std::int32_t* counters, int n) {
  std::uint16_t sum = 0;
  for (int i = 0; i < n; ++i) sum = static_cast<std::uint16_t>(sum + static_cast<std::uint16_t>(counters[i]));
  return static_cast<std::int16_t>(sum);
}

void write_total_attempts_row(ByteSink& report, const std::int32_t* counters, int n) {
  write_report_line(report, report_layout[kBlankRow]);
  ReportRow row = blank_row();
  put_cell(row, kResultCell, report_layout[kTotalLabel]);
  fill_count_cell(row, sum_counts(counters, n));
  write_report_line(report, row.text);
}
