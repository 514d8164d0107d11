// Decimal text of integers, byte for byte as printf's "%d" with a width and
// an optional zero flag gives it, without printf's cost: the sort keys and the
// report format tens of thousands of numbers.
#pragma once

#include <cstdint>

// Writes value right-aligned in at least width characters, padded with blanks
// ("%Nd") or with zeros after the sign ("%0Nd"), and returns the end of the
// text. No terminator is written. The text takes the larger of width and the
// number of digits and sign, so never more than max(width, 20) bytes.
char* put_decimal(char* out, std::int64_t value, int width, bool zero_padded);
