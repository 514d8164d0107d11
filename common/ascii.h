// Byte-wise text tests that ignore the locale: only ASCII letters fold. The
// prefix tests run on every message of the log, so they live here, inline.
#pragma once

#include <cstddef>
#include <cstring>

// Folds A to Z onto a to z; every other byte stays as it is.
inline char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when the zero-terminated text begins with the pattern, byte for byte.
// The text must lie in a buffer at least as long as the pattern: the bytes
// are compared as one block, which a short text cannot pass, as its
// terminator never equals a pattern character.
template <std::size_t N>
bool starts_with_exact(const char* text, const char (&pattern)[N]) {
  return std::memcmp(text, pattern, N - 1) == 0;
}

// True when the zero-terminated text begins with the pattern, ASCII letters
// matching in either case. As with starts_with_exact, the text's terminator
// never matches a pattern character, so it needs no test of its own.
inline bool starts_with_any_case(const char* text, const char* pattern) {
  for (; *pattern != '\0'; ++text, ++pattern) {
    if (ascii_lower(*text) != ascii_lower(*pattern)) return false;
  }
  return true;
}
