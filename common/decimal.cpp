// Decimal text of integers; see decimal.h.
#include "common/decimal.h"

// Gathers the digits lowest first and writes them reversed behind padding and sign; max_digits may
// be at most 20.
char* put_decimal_digits(char* out, std::uint64_t magnitude, bool negative, int width,
                         bool zero_padded, int max_digits) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && count < max_digits);

  // For -7 in width 4 two places remain: "-007" with zeros, or two blanks before "-7".
  int padding = width - count - (negative ? 1 : 0);
  if (!zero_padded) {
    for (; padding > 0; --padding) *out++ = ' ';
  }
  if (negative) *out++ = '-';
  for (; padding > 0; --padding) *out++ = '0';
  while (count > 0) *out++ = digits[--count];
  return out;
}
