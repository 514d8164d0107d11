// The repeat check in process: a record is a repeat of an earlier input's
// only when all its bytes are that record's, also where two records share
// their hash and so one chain of the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "export/repeat_check.h"

namespace {

// Bytes of a record from their hexadecimal text.
std::string record_of(const char* hex) {
  std::string bytes;
  for (const char* at = hex; at[0] != '\0' && at[1] != '\0'; at += 2) {
    bytes += static_cast<char>(std::stoi(std::string(at, 2), nullptr, 16));
  }
  return bytes;
}

// Two records of one node and day that differ only in their last six bytes
// (the length's high half, the count), found by search to have the same
// 32-bit hash.
const std::string kFirst = record_of("0200fa000a0002050800000005000205080000001f0019002400aa000100");
const std::string kSameHash = record_of("0200fa000a0002050800000005000205080000001f001900be0190000100");

TEST(ExportRepeats, RecordsOfOneHashAreRepeatsOnlyWhenEveryByteIsTheSame) {
  ASSERT_EQ(kFirst.size(), RepeatCheck::kRecordBytes);
  ASSERT_EQ(kSameHash.size(), RepeatCheck::kRecordBytes);
  RepeatCheck check;
  EXPECT_EQ(check.earlier_input(kFirst, 0, true), std::nullopt);
  EXPECT_EQ(check.earlier_input(kSameHash, 1, true), std::nullopt) << "taken for the first";
  EXPECT_EQ(check.earlier_input(kFirst, 2, true), std::optional<std::uint32_t>(0));
  EXPECT_EQ(check.earlier_input(kSameHash, 2, true), std::optional<std::uint32_t>(1));
}

}  // namespace
