// Text as the page writes it: valid UTF-8 with the characters that HTML
// gives a meaning written as character references, and counts and times in
// words: "1 attempt", "2,345 attempts", "4 days 04:00:00".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The text with &, <, >, " and ' written as character references, and each
// ill-formed UTF-8 sequence as U+FFFD.
std::string html_escape(std::string_view text);

// The count with a comma between groups of three digits: "32,767".
std::string grouped(std::int64_t count);

// The grouped count and the noun, with "s" unless the count is 1.
std::string counted(std::int64_t count, const char* noun);

// counted(count, "attempt").
std::string attempts_text(std::int64_t count);

// The page's text of a number of seconds, the same rule in every table: as
// time_text below 24 hours, else the whole days (grouped) and the clock of
// the rest: 86400 is "1 day 00:00:00", 360000 is "4 days 04:00:00",
// -432000 is "-5 days 00:00:00".
std::string page_time_text(std::int64_t seconds);
