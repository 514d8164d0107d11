// The fast path of the line reader: a tagged line in the layout the mailer
// always writes ("+ 05 Mar 08:00:05 BINK message"), split at fixed positions.
#pragma once

#include <cstddef>
#include <string_view>

#include "log/log_line.h"

// Splits the piece into line exactly as the general tokenizer would, when its
// date, clock and tag stand at their fixed places with a blank behind the tag;
// false, with line untouched, for any other piece. Does not parse the address
// of a "Processing node" line and does not set last_stamp.
bool parse_common_line(std::string_view piece, LogLine& line);

// Copies the bytes of [text, end) up to the first carriage return, tab or zero
// byte, where a message stops, into out and returns how many there are. May
// copy further bytes of the range behind them: out needs room for all of it.
std::size_t copy_message(const char* text, const char* end, char* out);
