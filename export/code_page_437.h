// Text in code page 437, the one the network's lists are customarily written
// in, made into UTF-8.
#pragma once

#include <string>

// Appends the character of the byte as UTF-8: a byte below 128 as itself,
// one above from the code page's upper half.
void append_code_page_437(std::string& text, unsigned char byte);
