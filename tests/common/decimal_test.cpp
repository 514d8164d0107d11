// put_decimal against the C library's printf over the widths and ranges the
// program formats: every byte must agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <type_traits>

#include "common/decimal.h"

namespace {

// Checks put_decimal by formatting the same number with snprintf and comparing the two strings.
// The plain tests pass values through helpers that take a long long, while the templates hand
// put_decimal the value in its own type, so that the length bound of each field type is exercised
// too.
std::string with_printf(long long value, int width, bool zero_padded) {
  char text[64];
  std::snprintf(text, sizeof text, zero_padded ? "%0*lld" : "%*lld", width, value);
  return text;
}

std::string with_put_decimal(long long value, int width, bool zero_padded) {
  char text[64];
  // The result of put_decimal marks where the text stops, so the buffer needs no terminating null.
  return std::string(text, put_decimal(text, value, width, zero_padded));
}

TEST(PutDecimal, AgreesWithPrintfOverEverySixteenBitValueAndWidth) {
  // The range passes both sixteen-bit ranges at each end. Since a width is only a minimum, -70000
  // must come out as six characters even at width 5.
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
  // The lowest value is written as a subtraction because 9223372036854775808 does not fit a long
  // long. Width 25 exceeds its 20 characters, so even the longest text gets padding.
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

// The text of a value of each field type is bounded by the digits the type
// holds; every value of the narrow types and the edges of the wide ones must
// keep all their digits.
template <typename T>
void expect_every_digit_kept(std::initializer_list<T> values) {
  for (T value : values) {
    for (int width : {0, 2, 5}) {
      char text[64];
      const std::string got(text, put_decimal(text, value, width, true));
      char expected[64];
      // Unsigned types need their own format: 18446744073709551615 converted to long long would
      // print as -1.
      if constexpr (std::is_signed_v<T>) {
        std::snprintf(expected, sizeof expected, "%0*lld", width, static_cast<long long>(value));
      } else {
        std::snprintf(expected, sizeof expected, "%0*llu", width,
                      static_cast<unsigned long long>(value));
      }
      ASSERT_EQ(got, expected) << "width " << width;
    }
  }
}

template <typename T>
void expect_every_value_kept() {
  // The counter is wider than T so that it can pass T's maximum; a uint8_t counter would wrap from
  // 255 to 0 and loop forever.
  for (long long value = std::numeric_limits<T>::min(); value <= std::numeric_limits<T>::max();
       ++value) {
    expect_every_digit_kept<T>({static_cast<T>(value)});
  }
}

TEST(PutDecimal, KeepsEveryDigitThatTheValuesTypeHolds) {
  expect_every_value_kept<std::uint8_t>();
  expect_every_value_kept<std::int8_t>();
  expect_every_value_kept<std::uint16_t>();
  expect_every_value_kept<std::int16_t>();
  expect_every_digit_kept<std::int32_t>({-2147483647 - 1, 2147483647, -1000000000, 999999999});
  expect_every_digit_kept<std::uint32_t>({4294967295u, 1000000000u});
  expect_every_digit_kept<std::uint64_t>({18446744073709551615ull, 10000000000000000000ull});
}

}  // namespace
