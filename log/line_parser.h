// The line parser: passes over untagged lines and splits each tagged line
// into a LogLine.
#pragma once

#include <string_view>

#include "common/stamp.h"
#include "log/chunk_cursor.h"
#include "log/fixed_layout_line.h"
#include "log/log_line.h"

// Reads the chunk on to its next tagged line and parses it into line. False,
// with line untouched, at the end of the chunk or after a read error.
bool read_tagged_line(ChunkCursor& chunk, LogLine& line);

// Splits one tagged line piece into line, every field of it. A zero byte ends
// the text for everything but the mark.
void parse_log_line(std::string_view piece, LogLine& line);

// Splits the whole line at p that next_whole_line found as parse_log_line
// would split it, taking what that search learned.
void parse_whole_line(const char* p, const WholeLine& whole, LogLine& line);

// The general split of parse_log_line, by tokens, for a piece of any shape:
// mark, stamp and message, not the address.
void parse_general_line(std::string_view piece, LogLine& line);

// The index 0 to 12 of a month abbreviation in month_names, in either case;
// 12 when it names no month.
int month_index(std::string_view token);
