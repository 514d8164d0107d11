// Filling the cells of a report row, and the texts that go into them.
#pragma once

#include <cstdint>

#include "calls/call_record.h"
#include "common/stamp.h"
#include "common/byte_sink.h"
#include "report/report_layout.h"

// A row under construction; starts as a copy of the blank framed row.
struct ReportRow {
  char text[kRowSize];
};

// A fresh copy of the blank framed row.
ReportRow blank_row();

// Copies the text, without its terminator, into the row from position.
void put_cell(ReportRow& row, int position, const char* text);

// Writes the address "%d:%d/%d" from position 1, then the month and day of
// start over it at 16 to 18 and 22 to 23.
void fill_node_cells(ReportRow& row, const CallRecord& record);

// Writes the month name of the stamp into the month cell.
void fill_month_cell(ReportRow& row, const Stamp& stamp);

// Writes "%2d" of the day of the stamp into the day cell.
void fill_day_cell(ReportRow& row, const Stamp& stamp);

// Writes the result name, "%4d" of the count and its share of total in
// percent with two decimals.
void fill_result_cells(ReportRow& row, std::int32_t count, const char* name,
                       std::int32_t total);

// Writes the first eight characters of a time text into the time cell.
void fill_time_cell(ReportRow& row, const char* time_text);

// The sum of the low 16 bits of the first n counters, in 16 bits.
std::int16_t sum_counts(const std::int32_t* counters, int n);

// Writes a blank framed row, then a "*Total Attempts*" row with the sum of the
// first n counters.
void write_total_attempts_row(ByteSink& report, const std::int32_t* counters, int n);
