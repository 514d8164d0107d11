// Counts as English words for the page: "1 attempt", "2,345 attempts".
#pragma once

#include <cstdint>
#include <string>

// The count with a comma between groups of three digits: "32,767".
std::string grouped(std::int64_t count);

// The grouped count and the noun, with "s" unless the count is 1.
std::string counted(std::int64_t count, const char* noun);

// counted(count, "attempt").
std::string attempts_text(std::int64_t count);
