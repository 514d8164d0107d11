// Appending to the call table, attempt durations, and the 30-byte record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "calls/call_table.h"
#include "calls/data_file.h"
#include "common/byte_sink.h"
#include "support/call_text.h"

namespace {

// append_call takes the present number of records and returns the new one. Its stored copy gets a
// duration from the clocks, 100 seconds here, and a count of 0, while the caller's 7 stays.
TEST(AppendCall, StoresACopyWithCountZero) {
  CallTable table;
  CallRecord record = make_call(1, 250, 10, {2, 6, 21, 0, 0}, {2, 6, 21, 1, 40}, 2);
  record.count = 7;
  EXPECT_EQ(append_call(table, record, 0), 1);
  EXPECT_EQ(record.count, 7);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(call_text(table[0]), "1:250/10 2/6 21:00:00-21:01:40 r2 d100 c0");
  EXPECT_EQ(append_call(table, record, 1), 2);
  EXPECT_EQ(table.size(), 2u);
}

// The offered record has result 1, so the 0 in the last slot shows that nothing was overwritten.
TEST(AppendCall, FullTableStoresNothing) {
  CallTable table(static_cast<std::size_t>(kCallTableLimit), CallRecord{});
  CallRecord record = make_call(1, 1, 1, {}, {}, 1);
  EXPECT_EQ(append_call(table, record, kCallTableLimit), kCallTableLimit);
  EXPECT_EQ(table.size(), static_cast<std::size_t>(kCallTableLimit));
  EXPECT_EQ(table.back().result, 0);
}

struct DurationCase {
  Stamp start;
  Stamp end;
  std::int32_t seconds;
};

void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.seconds; }

class CallDuration : public testing::TestWithParam<DurationCase> {};

TEST_P(CallDuration, CountsFromTheStartClockToTheEndClock) {
  EXPECT_EQ(call_duration(GetParam().start, GetParam().end), GetParam().seconds);
}

// An end clock earlier than the start gets one day added: 10:00:00 to 09:00:00 is -3600 + 86400 =
// 82800. Equal clocks give 0, not a full day. The day is added once, so the last case stays
// negative: 0 - 65535 * 3661 + 86400 = -239837235.
INSTANTIATE_TEST_SUITE_P(
    Clocks, CallDuration,
    testing::Values(DurationCase{{2, 6, 21, 0, 0}, {2, 6, 21, 1, 40}, 100},
                    DurationCase{{2, 6, 23, 59, 30}, {2, 7, 0, 0, 10}, 40},
                    DurationCase{{2, 6, 18, 12, 0}, {2, 6, 18, 13, 0}, 60},
                    DurationCase{{2, 6, 18, 12, 0}, {2, 6, 18, 12, 0}, 0},
                    DurationCase{{2, 6, 10, 0, 0}, {2, 6, 9, 0, 0}, 82800},
                    DurationCase{{2, 6, 17, 0, 0}, {2, 7, 1, 0, 0}, 28800},
                    DurationCase{{2, 6, 10, 0, 0}, {2, 8, 9, 0, 0}, 82800},   // dates play no part
                    DurationCase{{2, 6, 10, 0, 0}, {3, 9, 11, 0, 0}, 3600},
                    DurationCase{{0, 0, 65535, 65535, 65535}, {0, 0, 0, 0, 0}, -239837235}));

// The bytes must not follow the host's struct padding or byte order: 280 is stored as 0x18 0x01,
// low byte first.
TEST(EncodeCallRecord, LaysOutThirtyLittleEndianBytes) {
  CallRecord record = make_call(2, 280, 7, {2, 6, 21, 0, 5}, {2, 6, 21, 1, 45}, 2);
  record.duration = 100;
  record.count = 1;
  std::uint8_t bytes[kCallRecordSize];
  encode_call_record(record, bytes);
  const std::uint8_t expected[kCallRecordSize] = {
      0x02, 0x00, 0x18, 0x01, 0x07, 0x00, 0x02, 0x06, 0x15, 0x00, 0x00, 0x00, 0x05, 0x00, 0x02,
      0x06, 0x15, 0x00, 0x01, 0x00, 0x2D, 0x00, 0x64, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00};
  // Built from a pointer pair, the strings hold 30 bytes and do not stop at a zero byte.
  EXPECT_EQ(std::string(bytes, bytes + 30), std::string(expected, expected + 30));

  record = make_call(-2, -32768, 32767, {12, 255, 65535, 1, 2}, {}, 7);
  record.duration = -2;
  record.count = -1;
  encode_call_record(record, bytes);
  const std::uint8_t negative[kCallRecordSize] = {
      0xFE, 0xFF, 0x00, 0x80, 0xFF, 0x7F, 0x0C, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x02, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00};
  EXPECT_EQ(std::string(bytes, bytes + 30), std::string(negative, negative + 30));
}

TEST(WriteDataFile, WritesOnlyGroupHeadsInTableOrder) {
  CallRecord table[5];
  // A nonzero count marks a group head. Two of the five records qualify, giving 2 * 30 = 60 bytes,
  // and the second head's fields lie 30 further on: node at 4 + 30, count at 26 + 30.
  const int counts[5] = {3, 0, 0, 2, 0};
  for (int i = 0; i < 5; ++i) {
    table[i] = make_call(1, 1, i, {}, {}, 2);
    table[i].count = static_cast<std::int16_t>(counts[i]);
  }
  StringByteSink out;
  write_data_file(out, table, 5);
  const std::string& bytes = out.bytes();
  ASSERT_EQ(bytes.size(), 60u);
  EXPECT_EQ(bytes[4], 0);   // node of the first head
  EXPECT_EQ(bytes[26], 3);  // its count
  EXPECT_EQ(bytes[34], 3);  // node of the second head
  EXPECT_EQ(bytes[56], 2);  // its count
}

// Decoding is the inverse of encoding, for every byte pattern a field can hold.
TEST(CallRecordBytes, DecodeIsTheInverseOfEncode) {
  std::uint32_t seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::uint8_t bytes[kCallRecordSize];
    for (std::uint8_t& byte : bytes) {
      // The fixed seed makes the sequence repeatable. The top byte is taken because the low bits
      // of such a generator repeat after short periods.
      seed = seed * 1103515245u + 12345u;
      byte = static_cast<std::uint8_t>(seed >> 24);
    }
    if (round == 0) std::fill(std::begin(bytes), std::end(bytes), 0xFF);
    std::uint8_t again[kCallRecordSize];
    encode_call_record(decode_call_record(bytes), again);
    ASSERT_EQ(std::memcmp(bytes, again, sizeof bytes), 0) << "round " << round;
  }
  // This goes the other way, from record to bytes and back. The clock fields differ from one
  // another, so a swap in just one direction would change the text.
  const CallRecord record = make_call(-2, 300, -32768, {11, 31, 65535, 2, 3}, {12, 1, 4, 5, 6}, 7);
  std::uint8_t bytes[kCallRecordSize];
  encode_call_record(record, bytes);
  EXPECT_EQ(call_text(decode_call_record(bytes)), call_text(record));
}

}  // namespace
