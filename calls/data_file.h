// pav.dat: the group heads of the merged call table as 30-byte records.
#pragma once

#include <cstdint>

#include "calls/call_record.h"
#include "common/byte_sink.h"

// Lays the record out as its 30 little-endian bytes.
void encode_call_record(const CallRecord& record, std::uint8_t (&bytes)[kCallRecordSize]);

// Reads a record back from its 30 bytes: the inverse of encode_call_record.
CallRecord decode_call_record(const std::uint8_t (&bytes)[kCallRecordSize]);

// Puts the 30 bytes of every record of the first n whose count is not 0, in
// table order, into the sink: the whole of pav.dat.
void write_data_file(ByteSink& out, const CallRecord* table, std::int16_t n);
