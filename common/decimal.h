// Decimal text of integers, byte for byte as printf's "%d" with a width and
// an optional zero flag gives it, without printf's cost: the sort keys and the
// report format tens of thousands of numbers.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

// Writes the digits of magnitude, at most kMaxDigits of them, right-aligned
// in at least width characters after a minus sign when negative, padded with
// blanks ("%Nd") or with zeros after the sign ("%0Nd"), and returns the end of
// the text. No terminator is written. The digits are gathered in an array of
// exactly kMaxDigits bytes, so the compiler sees how far the text reaches.
template <int kMaxDigits>
char* put_decimal_digits(char* out, std::uint64_t magnitude, bool negative, int width,
                         bool zero_padded) {
  static_assert(kMaxDigits > 0 && kMaxDigits <= 20);
  char digits[kMaxDigits];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && count < kMaxDigits);

  int padding = width - count - (negative ? 1 : 0);
  if (!zero_padded) {
    for (; padding > 0; --padding) *out++ = ' ';
  }
  if (negative) *out++ = '-';
  for (; padding > 0; --padding) *out++ = '0';
  while (count > 0) *out++ = digits[--count];
  return out;
}

// Writes value as put_decimal_digits does, bounded by the most digits that
// value's type can hold: a 16-bit field takes at most five digits and a sign.
// The text takes the larger of width and the number of digits and sign, so
// never more than max(width, 20) bytes.
template <std::integral T>
char* put_decimal(char* out, T value, int width, bool zero_padded) {
  constexpr int kMaxDigits = std::numeric_limits<T>::digits10 + 1;
  if constexpr (std::is_signed_v<T>) {
    // The magnitude in unsigned arithmetic, so the most negative value is safe.
    const bool negative = value < 0;
    const auto wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    return put_decimal_digits<kMaxDigits>(out, negative ? 0u - wide : wide, negative, width,
                                          zero_padded);
  } else {
    return put_decimal_digits<kMaxDigits>(out, value, false, width, zero_padded);
  }
}
