// Prefix tests on zero-terminated texts. The text's terminator never equals a
// pattern character, so a text shorter than the pattern never matches.
#include "common/ascii.h"

bool starts_with_exact(const char* text, const char* pattern) {
  for (; *pattern != '\0'; ++text, ++pattern) {
    if (*text != *pattern) return false;
  }
  return true;
}

bool starts_with_any_case(const char* text, const char* pattern) {
  for (; *pattern != '\0'; ++text, ++pattern) {
    if (*text == '\0' || ascii_lower(*text) != ascii_lower(*pattern)) return false;
  }
  return true;
}
