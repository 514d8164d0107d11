// Decimal text of integers; see decimal.h.
#include "common/decimal.h"

char* put_decimal(char* out, std::int64_t value, int width, bool zero_padded) {
  const bool negative = value < 0;
  // The magnitude in unsigned arithmetic, so the most negative value is safe.
  std::uint64_t magnitude = negative ? 0u - static_cast<std::uint64_t>(value)
                                     : static_cast<std::uint64_t>(value);
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  int padding = width - count - (negative ? 1 : 0);
  if (!zero_padded) {
    for (; padding > 0; --padding) *out++ = ' ';
  }
  if (negative) *out++ = '-';
  for (; padding > 0; --padding) *out++ = '0';
  while (count > 0) *out++ = digits[--count];
  return out;
}
