// put_decimal against the C library's printf over the widths and ranges the
// program formats: every byte must agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/decimal.h"

namespace {

std::string with_printf(long long value, int width, bool zero_padded) {
  char text[64];
  std::snprintf(text, sizeof text, zero_padded ? "%0*lld" : "%*lld", width, value);
  return text;
}

std::string with_put_decimal(long long value, int width, bool zero_padded) {
  char text[64];
  return std::string(text, put_decimal(text, value, width, zero_padded));
}

TEST(PutDecimal, AgreesWithPrintfOverEverySixteenBitValueAndWidth) {
  for (long long value = -70000; value <= 70000; ++value) {
    for (int width : {0, 2, 4, 5}) {
      for (bool zero_padded : {false, true}) {
        ASSERT_EQ(with_put_decimal(value, width, zero_padded),
                  with_printf(value, width, zero_padded))
            << "value " << value << " width " << width << " zero " << zero_padded;
      }
    }
  }
}

TEST(PutDecimal, AgreesWithPrintfAtTheEdgesOfSixtyFourBits) {
  for (long long value : {-9223372036854775807LL - 1, 9223372036854775807LL, -2147483648LL,
                          2147483647LL, 4294967295LL, 100000LL, -100000LL}) {
    for (int width : {0, 5, 25}) {
      for (bool zero_padded : {false, true}) {
        EXPECT_EQ(with_put_decimal(value, width, zero_padded),
                  with_printf(value, width, zero_padded));
      }
    }
  }
}

}  // namespace
