// The fast path of the line reader: a tagged line in the layout the mailer
// always writes ("+ 05 Mar 08:00:05 BINK message"), split at fixed positions,
// and whole lines told apart straight from the buffered bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "common/stamp.h"
#include "log/log_line.h"

// Splits the piece into line exactly as the general tokenizer would, when its
// date, clock and tag stand at their fixed places with a blank behind the tag;
// false, with line untouched, for any other piece. Sets mark, stamp and
// message, not the address of a "Processing node" line.
bool parse_fixed_layout_line(std::string_view piece, LogLine& line);

// How many bytes of [text, end) come before the first carriage return, tab or
// zero byte, where a message stops.
std::size_t message_length(const char* text, const char* end);

// True when the piece of size bytes at p carries the tag at its place: a
// line of the mailer's own, which the extraction reads.
bool is_tagged(const char* p, std::size_t size);

// What the extraction makes of a whole line: one piece, its line feed last.
enum class LineClass : std::uint8_t {
  kUntagged,     // a line of another program: no record
  kPlain,        // a tagged line in the fixed layout whose message is plain:
                 // it counts only for its stamp, fixed_layout_stamp
  kFixedLayout,  // another tagged line in the fixed layout whose message stops
                 // at the line's end: fill_fixed_layout_line splits it
  kOther,        // a tagged line for the reader to split
};

// What the search for the next line found; the split waits for its size.
struct WholeLine {
  LineClass kind = LineClass::kOther;
  // kPlain and kFixedLayout: the bytes of the message from its fixed start,
  // a bare line feed at its end included.
  std::uint8_t message_length = 0;
  std::uint16_t size = 0;  // with its line feed, 255 at most; 0 for no whole line
};
// Four bytes, trivially copied: the 64-bit calling conventions return it in
// a register.
static_assert(sizeof(WholeLine) <= 8 && std::is_trivially_copyable_v<WholeLine>);

// The line at p, when it is wholly in [p, end) and one piece: 255 bytes at
// most, its line feed last. Else size 0: a longer line, or one whose end is
// not buffered yet, is left to the reader.
WholeLine next_whole_line(const char* p, const char* end);

// The stamp of a tagged line in the fixed layout.
Stamp fixed_layout_stamp(const char* p);

// Splits the line at p that next_whole_line found in the fixed layout, its
// message the message_length bytes from the message's fixed start, as
// parse_fixed_layout_line splits it: mark, stamp and message. Reads the bytes
// next_whole_line searched, which may run past the line.
void fill_fixed_layout_line(const char* p, std::size_t message_length, LogLine& line);
