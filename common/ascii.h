// Byte-wise text tests that ignore the locale: only ASCII letters fold.
#pragma once

#include <cstddef>

// Folds A to Z onto a to z; every other byte stays as it is.
inline char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when the zero-terminated text begins with the pattern, byte for byte.
bool starts_with_exact(const char* text, const char* pattern);

// True when the zero-terminated text begins with the pattern, ASCII letters
// matching in either case.
bool starts_with_any_case(const char* text, const char* pattern);
