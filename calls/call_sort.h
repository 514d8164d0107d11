// Ordering the call table by node, date and outcome, as the texts of their
// sort keys compare.
#pragma once

#include <cstdint>

#include "calls/call_record.h"

// Room for the longest key, "-32768-32768-32768255255-32768", and its terminator.
inline constexpr int kSortKeySize = 32;

// Writes "%04d%04d%04d%02d%02d%02d" of zone, net, node, the month and day of
// start, and result into key.
void format_sort_key(const CallRecord& record, char (&key)[kSortKeySize]);

// -1, 0 or 1 as the sort key of a is lower than, equal to or higher than that
// of b, the keys compared as unsigned bytes.
int compare_calls(const CallRecord* a, const CallRecord* b);

// Sorts the first n records in place by compare_calls. Records with equal
// keys keep their order, so each group's head is its earliest attempt.
void sort_calls(CallRecord* table, std::int16_t n);
