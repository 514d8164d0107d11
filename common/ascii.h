// Byte-wise text tests that ignore the locale: only ASCII letters fold. The
// prefix test runs on every line of the log, so it lives here, inline.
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
