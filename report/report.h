// Report generation: the walk over the merged call table that makes the bytes of PAV.DLY.
#pragma once

#include <cstdint>

#include "calls/call_record.h"
#include "common/stamp.h"
#include "common/byte_sink.h"

// Puts the bytes of the report for the period from the first n records of
// the sorted, merged table into the sink: the whole of PAV.DLY.
void write_report(ByteSink& report, const CallRecord* table, std::int16_t n,
                  const Period& period);

// The summed counts of first and the records behind it, up to end or the
// first record of another address.
std::int32_t node_attempts(const CallRecord* first, const CallRecord* end);

// Writes the totals block from the first n counts and seconds and the
// period's connect time, then the bottom border.
void write_period_totals(ByteSink& report, const std::int32_t* counts,
                         const std::int32_t* seconds, Stamp connect_time, int n);

// Adds the node's counts and seconds into the period's and clears the node's.
void fold_node_totals(std::int32_t* period_counts, std::int32_t* node_counts,
                      std::int32_t* period_seconds, std::int32_t* node_seconds, int n);

// Sets the first n entries of both arrays to 0.
void clear_totals(std::int32_t* a, std::int32_t* b, int n);
