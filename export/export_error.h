// ExportError: why pav-export stops, returned upward to its command, which
// alone words and prints it: a failed step on a file, or a fault in the
// bytes of an input.
#pragma once

#include <string>

#include "platform/io_error.h"

struct ExportError {
  IoResult io;        // a failed open, read or write
  std::string fault;  // else the whole line that says what is wrong
};

// The line that tells the error, e.g. "pav-export: cannot open x.dat: No
// such file or directory", without a line end.
std::string error_line(const ExportError& error);
