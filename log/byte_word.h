// Eight bytes of text read as one number, the same on every byte order, for
// the tests and the clock arithmetic that take a line eight bytes at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The eight bytes at p, byte i in bits 8i to 8i+7.
inline std::uint64_t load_byte_word(const char* p) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, p, sizeof word);
    return word;
  }
  for (unsigned i = 0; i < 8; ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return word;
}
