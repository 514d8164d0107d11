// A quick test of a message's first eight bytes that passes every message the
// extraction acts on, and nearly no other: the plain messages that make up
// most of a log are told apart with one table look-up and one comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "log/byte_word.h"
#include "log/message_patterns.h"

namespace message_prefilter_detail {

// One table row for each first byte. A byte b passes where (b | fold) & mask
// is want's byte; fold makes letters small where a pattern matches in either
// case.
struct Prefilter {
  std::uint64_t fold = 0;
  std::uint64_t mask = 0;
  std::uint64_t want = 1;  // mask 0 never gives 1: no pattern begins so
};

struct Prefilters {
  Prefilter row[256];
};

// The row for a pattern, over its first eight bytes at most.
constexpr Prefilter prefilter(std::string_view pattern, bool any_case) {
  Prefilter filter{0, 0, 0};
  for (std::size_t i = 0; i < pattern.size() && i < 8; ++i) {
    const char c = pattern[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const std::uint64_t fold = any_case && letter ? 0x20 : 0;
    filter.fold |= fold << (8 * i);
    filter.mask |= std::uint64_t{0xFF} << (8 * i);
    filter.want |= (static_cast<std::uint64_t>(static_cast<unsigned char>(c)) | fold) << (8 * i);
  }
  return filter;
}

// The row that passes what either row passes: the leading bytes both test
// alike, up to the first they test otherwise.
constexpr Prefilter either(Prefilter a, Prefilter b) {
  if (a.mask == 0 && a.want == 1) return b;
  Prefilter filter{0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    const std::uint64_t byte = std::uint64_t{0xFF} << (8 * i);
    const bool same = (a.mask & byte) != 0 && (b.mask & byte) != 0 &&
                      (a.fold & byte) == (b.fold & byte) && (a.want & byte) == (b.want & byte);
    if (!same) break;
    filter.fold |= a.fold & byte;
    filter.mask |= byte;
    filter.want |= a.want & byte;
  }
  return filter;
}

// One row for each byte a pattern may begin with, from every pattern of
// log/message_patterns.h.
constexpr Prefilters make_prefilters() {
  Prefilters filters{};
  for (const MessagePattern& pattern : kMessagePatterns) {
    const Prefilter filter = prefilter(pattern.text, pattern.any_case);
    for (int byte = 0; byte < 256; ++byte) {
      if (!may_begin(pattern, static_cast<unsigned char>(byte))) continue;
      filters.row[byte] = either(filters.row[byte], filter);
    }
  }
  return filters;
}

inline constexpr Prefilters kPrefilters = make_prefilters();

}  // namespace message_prefilter_detail

// False for nearly every plain message: one that no pattern can match. Reads
// the eight bytes at message whole: a LogLine's message has room for them
// (kMessageBlockBytes), and a message in the read buffer is at least as long.
inline bool may_match_a_pattern(const char* message) {
  using message_prefilter_detail::kPrefilters;
  const auto& filter = kPrefilters.row[static_cast<unsigned char>(message[0])];
  return ((load_byte_word(message) | filter.fold) & filter.mask) == filter.want;
}
