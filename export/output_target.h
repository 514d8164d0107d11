// Where the export goes: standard output, or a file that is replaced only
// once the whole new text is in place beside it.
#pragma once

#include <string>

// Writes the text to the named file through a temporary file in the folder
// of its final target, renamed over it when complete (a device or a FIFO is
// written in place). False, with error set and any earlier file left as it
// was, when that fails.
bool write_file_atomically(const std::string& path, const std::string& text, std::string& error);

// Writes the text to standard output. False, with error set, when that fails.
bool write_standard_output(const std::string& text, std::string& error);
