// The report: title, period, heading, a block of rows per node with its total,
// and the totals for the period.
#include "report/report.h"

#include <cstdio>

#include "calls/clock.h"
#include "common/month_names.h"
#include "common/result_type.h"
#include "report/report_file.h"
#include "report/report_layout.h"
#include "report/report_rows.h"

namespace {

// Per outcome, the attempts and summed seconds of the node being written and
// of the nodes closed so far, and both their connect times.
struct ReportTotals {
  // Indexed by a record's result; close_node empties the node pair into the period pair.
  std::int32_t node_counts[kResultTypeCount] = {};
  std::int32_t node_seconds[kResultTypeCount] = {};
  std::int32_t period_counts[kResultTypeCount] = {};
  std::int32_t period_seconds[kResultTypeCount] = {};
  // Not cleared with the node's arrays: write_rows clears it itself after close_node has added it
  // to the period.
  Stamp node_connect_time{};
  Stamp period_connect_time{};
};

// Nodes are told apart by comparing neighbours, so the table must keep the records of one address
// together; a split address would get two blocks.
bool same_address(const CallRecord& a, const CallRecord& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node;
}

// Adds as unsigned because signed overflow is undefined; a sum past the top wraps, so 2147483647 +
// 1 gives -2147483648.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

void write_period_line(ByteSink& report, const Period& period) {
  const Stamp& first = period.first;
  const Stamp& last = period.last;
  char line[128];
  std::snprintf(line, sizeof line,
                "%20s%02d %s %02d:%02d:%02d thru %02d %s %02d:%02d:%02d\r\n\r\n", "",
                first.day, month_names[first.month], first.hour, first.minute, first.second,
                last.day, month_names[last.month], last.hour, last.minute, last.second);
  report.append(line);
}

// The node's total row, folded into the period.
void close_node(ByteSink& report, ReportTotals& totals) {
  // Must come before the fold, which sets the node's counts to 0.
  write_total_attempts_row(report, totals.node_counts, kResultTypeCount);
  fold_node_totals(totals.period_counts, totals.node_counts, totals.period_seconds,
                   totals.node_seconds, kResultTypeCount);
  add_clock(totals.period_connect_time, totals.node_connect_time);
}

// A blank framed row before the first row of a new date; a new month also
// shows its name.
void mark_date_change(ByteSink& report, ReportRow& row, const CallRecord& previous,
                      const CallRecord& record) {
  // The month is tested first, so that going from 5 March to 5 April counts as a change although
  // the day is the same.
  if (previous.start.month != record.start.month) {
    fill_month_cell(row, record.start);
  } else if (previous.start.day == record.start.day) {
    return;
  }
  write_report_line(report, report_layout[kBlankRow]);
  fill_day_cell(row, record.start);
}

// A connect keeps its time as a clock value in start, the other known results as seconds in
// duration, so each kind has its own sum. An unknown result leaves the cell blank and adds
// nothing.
void fill_time(ReportRow& row, const CallRecord& record, ReportTotals& totals) {
  char time[kTimeTextSize];
  if (record.result == kConnect) {
    add_clock(totals.node_connect_time, record.start);
    fill_time_cell(row, format_clock(record.start, time));
  } else if (record.result != kUnknownResult) {
    fill_time_cell(row, format_seconds(record.duration, time));
    std::int32_t& seconds = totals.node_seconds[record.result];
    seconds = wrapping_add(seconds, record.duration);
  }
}

// Leaves the last node open: its total row and its part of the period are the caller's to add with
// close_node. n must not be negative, as the loop stops only on reaching end.
void write_rows(ByteSink& report, const CallRecord* table, std::int16_t n,
                ReportTotals& totals) {
  const CallRecord* const end = table + n;
  const CallRecord* previous = nullptr;
  std::int32_t node_total = 0;
  for (const CallRecord* record = table; record != end; previous = record++) {
    if (record->count <= 0) continue;
    ReportRow row = blank_row();
    if (previous == nullptr || !same_address(*previous, *record)) {
      if (previous != nullptr) {
        // The node's counts hold just the previous node here, since this record is added at the
        // foot of the loop.
        close_node(report, totals);
        write_report_line(report, report_layout[kBlankRow]);
        clear_clock(totals.node_connect_time);
      }
      fill_node_cells(row, *record);
      // Needed before the first row, as each row shows its share of the node: counts 3 and 1 make
      // 4, shown as 75.00 and 25.00.
      node_total = node_attempts(record, end);
    }
    if (previous != nullptr) mark_date_change(report, row, *previous, *record);
    fill_result_cells(row, record->count, result_name(record->result), node_total);
    fill_time(row, *record, totals);
    write_report_line(report, row.text);
    std::int32_t& count = totals.node_counts[record->result];
    count = wrapping_add(count, record->count);
  }
}

}  // namespace

// The end test runs first, so first == end gives 0 without reading a record.
std::int32_t node_attempts(const CallRecord* first, const CallRecord* end) {
  std::int32_t total = 0;
  for (const CallRecord* record = first; record != end && same_address(*first, *record);
       ++record) {
    total += record->count;
  }
  return total;
}

void clear_totals(std::int32_t* a, std::int32_t* b, int n) {
  for (int i = 0; i < n; ++i) a[i] = b[i] = 0;
}

void fold_node_totals(std::int32_t* period_counts, std::int32_t* node_counts,
                      std::int32_t* period_seconds, std::int32_t* node_seconds, int n) {
  for (int i = 0; i < n; ++i) {
    period_counts[i] = wrapping_add(period_counts[i], node_counts[i]);
    period_seconds[i] = wrapping_add(period_seconds[i], node_seconds[i]);
  }
  clear_totals(node_counts, node_seconds, n);
}

void write_period_totals(ByteSink& report, const std::int32_t* counts,
                         const std::int32_t* seconds, Stamp connect_time, int n) {
  const std::int32_t total = sum_counts(counts, n);
  write_report_line(report, report_layout[kBlankRow]);
  write_report_line(report, report_layout[kRowSeparator]);
  ReportRow row = blank_row();
  // Only the first outcome's row carries the label, since row is replaced by a blank one after
  // each write.
  put_cell(row, kPeriodLabelCell, report_layout[kPeriodLabel]);
  for (int i = 0; i < n; ++i) {
    fill_result_cells(row, counts[i], result_name(i), total);
    char time[kTimeTextSize];
    // A result numbered below kConnect matches neither branch and keeps a blank time cell.
    if (i == kConnect) {
      fill_time_cell(row, format_clock(connect_time, time));
    } else if (i > kConnect) {
      fill_time_cell(row, format_seconds(seconds[i], time));
    }
    write_report_line(report, row.text);
    row = blank_row();
  }
  write_total_attempts_row(report, counts, n);
  write_report_line(report, report_layout[kBottomBorder]);
}

void write_report(ByteSink& report, const CallRecord* table, std::int16_t n,
                  const Period& period) {
  write_report_line(report, kTitleLine);
  write_period_line(report, period);
  for (int i = 0; i < kHeadingLineCount; ++i) write_report_line(report, report_layout[i]);

  ReportTotals totals;
  write_rows(report, table, n, totals);
  // Closes the last node, which no change of address did; without it the period totals would miss
  // that node. With n 0 it writes a total row of 0.
  close_node(report, totals);
  write_period_totals(report, totals.period_counts, totals.period_seconds,
                      totals.period_connect_time, kResultTypeCount);
}
