// The key of a history's row; see history_key.h.
#include "export/history_key.h"

#include "calls/data_file.h"

namespace {

void append_little_endian(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xff);
}

}  // namespace

std::string HistoryKeys::key_of(const HistoryRow& row) {
  // Places restart at 0 when the date changes, so a date that came back later would repeat earlier
  // keys.
  if (row.date != date_) {
    date_ = row.date;
    seen_.clear();
  }
  std::uint8_t record[kCallRecordSize];
  encode_call_record(row.record, record);
  std::string key(1, row.start ? 'a' : 'r');
  key.append(reinterpret_cast<const char*>(record), kCallRecordSize);
  append_little_endian(key, row.date ? static_cast<std::uint32_t>(row.date->year) : 0xffffu, 2);
  // The count is read before the append changes key, so seen_ holds keys without place; equal rows
  // get 0, 1, 2.
  append_little_endian(key, seen_[key]++, 4);
  return key;
}
