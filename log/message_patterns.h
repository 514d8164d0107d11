// The beginnings of the log messages the extraction acts on, in one list: the
// log's own (a node processed, an attempt ended, a ring, a session's connect
// time, "No Dial Tone") and each outcome's message from common/result_type.h.
// The prefilter and the dispatch on a message's first byte are built from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/result_type.h"

// What a matched message does; the outcomes are told apart by result.
enum class MessageAction : std::uint8_t {
  kProcessingNode,
  kEndOfAttempt,
  kRing,
  kSessionWith,
  kOutcome,
  kNoDialTone,
};

struct MessagePattern {
  std::string_view text;
  bool any_case;  // ASCII letters match in either case
  MessageAction action;
  ResultType result;  // kOutcome: the outcome it gives
};

namespace message_patterns_detail {

inline constexpr MessagePattern kLogPatterns[] = {
    {"Processing node", false, MessageAction::kProcessingNode, kUnknownResult},
    {"End of connection attempt", false, MessageAction::kEndOfAttempt, kUnknownResult},
    {"Ring ", true, MessageAction::kRing, kUnknownResult},
    {"Session With", true, MessageAction::kSessionWith, kUnknownResult},
};

// Tried only behind every outcome: it is not one, though it begins as some do.
inline constexpr MessagePattern kLastPattern = {"No Dial Tone", true, MessageAction::kNoDialTone,
                                                kUnknownResult};

constexpr std::size_t outcome_patterns() {
  std::size_t count = 0;
  for (const Outcome& outcome : kOutcomes) count += outcome.message.empty() ? 0 : 1;
  return count;
}

inline constexpr std::size_t kPatternCount = std::size(kLogPatterns) + outcome_patterns() + 1;

constexpr std::array<MessagePattern, kPatternCount> all_patterns() {
  std::array<MessagePattern, kPatternCount> patterns{};
  std::size_t at = 0;
  for (const MessagePattern& pattern : kLogPatterns) patterns[at++] = pattern;
  for (const Outcome& outcome : kOutcomes) {
    if (outcome.message.empty()) continue;
    patterns[at++] = {outcome.message, outcome.any_case, MessageAction::kOutcome, outcome.code};
  }
  patterns[at++] = kLastPattern;
  return patterns;
}

}  // namespace message_patterns_detail

// Every pattern, in the order they are tried: the first that a message
// begins with is the one that counts.
inline constexpr std::array<MessagePattern, message_patterns_detail::kPatternCount>
    kMessagePatterns = message_patterns_detail::all_patterns();

// The bytes a message that begins as the pattern may begin with: the
// pattern's first letter, in both cases where it matches in either case.
constexpr bool may_begin(const MessagePattern& pattern, unsigned char leading) {
  const auto first = static_cast<unsigned char>(pattern.text[0]);
  if (leading == first) return true;
  const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
  return pattern.any_case && letter && (leading ^ 0x20) == first;
}

// True when the zero-terminated text begins with the pattern. The text's
// terminator never matches a pattern character, so a short text fails at it.
constexpr bool begins_with(const char* text, const MessagePattern& pattern) {
  for (const char p : pattern.text) {
    const char c = *text++;
    if (c == p) continue;
    const bool letter = (p >= 'a' && p <= 'z') || (p >= 'A' && p <= 'Z');
    if (!pattern.any_case || !letter || (c ^ 0x20) != p) return false;
  }
  return true;
}

namespace message_patterns_detail {

constexpr bool every_pattern_has_text() {
  for (const MessagePattern& pattern : kMessagePatterns) {
    if (pattern.text.empty()) return false;
  }
  return true;
}

}  // namespace message_patterns_detail

static_assert(message_patterns_detail::every_pattern_has_text(), "a pattern begins with a byte");
