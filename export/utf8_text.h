// Text made valid UTF-8 for the page: file names may hold any bytes.
#pragma once

#include <string>
#include <string_view>

// The text with each maximal ill-formed byte sequence replaced by U+FFFD,
// as Unicode recommends; valid UTF-8 comes back unchanged.
std::string valid_utf8(std::string_view text);
