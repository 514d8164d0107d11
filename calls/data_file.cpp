// Encoding the data file's records, and the bytes of the whole file.
#include "calls/data_file.h"

namespace {

// Turns call records into bytes and back field by field, so neither struct padding nor the
// machine's byte order reaches the file. Each helper returns the position just behind its field,
// which makes the order of the calls the file layout; encode_call_record and decode_call_record
// must therefore keep to the same order. write_data_file encodes the group heads one after another
// for the sink.
std::uint8_t* put16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  return p + 2;
}

std::uint8_t* put32(std::uint8_t* p, std::uint32_t value) {
  p = put16(p, static_cast<std::uint16_t>(value));
  return put16(p, static_cast<std::uint16_t>(value >> 16));
}

std::uint8_t* put_stamp(std::uint8_t* p, const Stamp& stamp) {
  *p++ = stamp.month;
  *p++ = stamp.day;
  p = put16(p, stamp.hour);
  p = put16(p, stamp.minute);
  return put16(p, stamp.second);
}

const std::uint8_t* get16(const std::uint8_t* p, std::uint16_t& value) {
  value = static_cast<std::uint16_t>(p[0] | p[1] << 8);
  return p + 2;
}

const std::uint8_t* get16(const std::uint8_t* p, std::int16_t& value) {
  std::uint16_t bits = 0;
  p = get16(p, bits);
  value = static_cast<std::int16_t>(bits);
  return p;
}

const std::uint8_t* get32(const std::uint8_t* p, std::int32_t& value) {
  std::uint16_t low = 0;
  std::uint16_t high = 0;
  p = get16(get16(p, low), high);
  // Joined as unsigned, so the top bit turns into the sign only in the final cast: low 0xFFFE and
  // high 0xFFFF give -2.
  value = static_cast<std::int32_t>(std::uint32_t{high} << 16 | low);
  return p;
}

const std::uint8_t* get_stamp(const std::uint8_t* p, Stamp& stamp) {
  stamp.month = *p++;
  stamp.day = *p++;
  p = get16(p, stamp.hour);
  p = get16(p, stamp.minute);
  return get16(p, stamp.second);
}

}  // namespace

// The address takes bytes 0 to 5, start 6 to 13, end 14 to 21, duration 22 to 25, count 26 and 27,
// result 28 and 29.
void encode_call_record(const CallRecord& record, std::uint8_t (&bytes)[kCallRecordSize]) {
  std::uint8_t* p = bytes;
  p = put16(p, static_cast<std::uint16_t>(record.zone));
  p = put16(p, static_cast<std::uint16_t>(record.net));
  p = put16(p, static_cast<std::uint16_t>(record.node));
  p = put_stamp(p, record.start);
  p = put_stamp(p, record.end);
  p = put32(p, static_cast<std::uint32_t>(record.duration));
  p = put16(p, static_cast<std::uint16_t>(record.count));
  put16(p, static_cast<std::uint16_t>(record.result));
}

CallRecord decode_call_record(const std::uint8_t (&bytes)[kCallRecordSize]) {
  CallRecord record{};
  const std::uint8_t* p = bytes;
  p = get16(p, record.zone);
  p = get16(p, record.net);
  p = get16(p, record.node);
  p = get_stamp(p, record.start);
  p = get_stamp(p, record.end);
  p = get32(p, record.duration);
  p = get16(p, record.count);
  std::int16_t result = 0;
  get16(p, result);
  // Any 16-bit code is kept as read, so a caller must check its range before using it as an index.
  record.result = static_cast<ResultType>(result);
  return record;
}

void write_data_file(ByteSink& out, const CallRecord* table, std::int16_t n) {
  std::uint8_t bytes[kCallRecordSize];
  for (std::int32_t i = 0; i < n; ++i) {
    // append_call leaves the count at 0, so a table that has not been through merge_calls writes
    // nothing.
    if (table[i].count == 0) continue;
    encode_call_record(table[i], bytes);
    out.append(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
  }
}
