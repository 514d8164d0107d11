// LogLine: one parsed tagged line of the log.
#pragma once

#include <cstdint>

#include "common/stamp.h"

// Room for the longest message a line can carry, its appended blank and the
// terminator: a line piece holds at most 255 bytes, so no message is cut.
inline constexpr int kMessageSize = 256;

struct LogLine {
  char mark;        // character 0 of the line
  Stamp stamp;      // the line's date and time
  std::int16_t zone;  // address of a "Processing node" line; 0 on any other
  std::int16_t net;
  std::int16_t node;
  char message[kMessageSize];  // message text, one blank appended, terminated
};
