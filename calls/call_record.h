// CallRecord: one outbound call attempt, or the head of a group of equal ones.
#pragma once

#include <cstdint>

#include "common/result_type.h"
#include "common/stamp.h"

// In pav.dat a record takes 30 bytes, little-endian, fields in this order.
inline constexpr int kCallRecordSize = 30;

struct CallRecord {
  std::int16_t zone;
  std::int16_t net;
  std::int16_t node;
  Stamp start;             // when the attempt began; for Connect, the connect time
  Stamp end;               // when the attempt's last line after its outcome came
  std::int32_t duration;   // seconds from the clock of start to that of end
  std::int16_t count;      // attempts the record stands for; 0 for folded ones
  ResultType result;
};
