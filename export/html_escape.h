// Text as it goes into the page: valid UTF-8 with the characters that HTML
// gives a meaning written as character references.
#pragma once

#include <string>
#include <string_view>

// The text with &, <, >, " and ' written as character references, and each
// ill-formed UTF-8 sequence as U+FFFD.
std::string html_escape(std::string_view text);
