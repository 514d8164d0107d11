// LogLine: one parsed tagged line of the log.
#pragma once

#include <cstdint>

#include "common/stamp.h"

// Room for the longest message a line can carry, its appended blank and the
// terminator: a line piece holds at most 255 bytes, so no message is cut.
inline constexpr int kMessageSize = 256;

// The bytes at the start of a message that are read and written as whole
// blocks, however short the message is: a well-formed line's first runs of
// sixteen bytes are copied in at once, and a message's first word is tested
// at once. The room of every message holds them, so those reads and writes
// past a short message's terminator stay within its own LogLine, and their
// bytes there change nothing: every test stops at the terminator first.
inline constexpr int kMessageBlockBytes = 64;
static_assert(kMessageSize >= kMessageBlockBytes);

struct LogLine {
  char mark;        // character 0 of the line
  Stamp stamp;      // the line's date and time
  std::int16_t zone;  // address of a "Processing node" line; 0 on any other
  std::int16_t net;
  std::int16_t node;
  char message[kMessageSize];  // message text, one blank appended, terminated
};
