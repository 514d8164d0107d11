// The fast path of the line reader: a tagged line in the layout the mailer
// always writes ("+ 05 Mar 08:00:05 BINK message"), split at fixed positions.
#pragma once

#include <cstddef>
#include <string_view>

#include "log/log_line.h"

// Splits the piece into line exactly as the general tokenizer would, when its
// date, clock and tag stand at their fixed places with a blank behind the tag;
// false, with line untouched, for any other piece. Sets mark, stamp and
// message, not the address of a "Processing node" line.
bool parse_fixed_layout_line(std::string_view piece, LogLine& line);

// Reads the next piece straight from the bytes the log has buffered, when it
// is a line that parse_fixed_layout_line takes and that ends in CR LF or a
// bare LF with no other byte below 0x0E in its message: splits it into line
// as parse_fixed_layout_line would and returns its size, the size read_piece
// would give it. Returns 0 for anything else, with only line's message text
// perhaps overwritten.
std::size_t parse_fixed_layout_piece(std::string_view bytes, LogLine& line);

// How many bytes of [text, end) come before the first carriage return, tab or
// zero byte, where a message stops.
std::size_t message_length(const char* text, const char* end);
