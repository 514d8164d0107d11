// OutputFile: an output file whose open, writes, flush and close are checked,
// and which replaces its target only when complete.
#pragma once

#include <cstddef>

#include "common/replaced_file.h"

// The first failure on the file prints "Error %d writing %s: %s" and every
// later write to it is skipped. A file that goes away without close_output
// leaves its target as it was.
struct OutputFile {
  ReplacedFile file;
  const char* name = "";
  bool failed = false;
  bool in_place = false;  // the new file has taken the target's place
};

// Opens the output that will replace the named file; prints "Error %d
// opening %s: %s" when that fails, and the file is then not open.
OutputFile open_output(const char* name);

// True when the file opened and nothing written to it has failed yet.
bool output_open(const OutputFile& out);

// Writes the bytes unless the file has already failed.
void write_output(OutputFile& out, const void* data, std::size_t size);

// Writes a zero-terminated text unless the file has already failed.
void write_output_text(OutputFile& out, const char* text);

// Completes the file and puts it in place of its target; true when nothing
// written to it ever failed. When the folder cannot be synced after, the new
// file is in place (out.in_place) but the call prints "Error %d syncing the
// folder of %s: %s" and returns false.
bool close_output(OutputFile& out);

// Prints a failed operation on a file with the system's text for the error
// number, e.g. "Error 2 opening x.log: No such file or directory", then two
// line ends, so that an empty line follows the message.
void print_file_error(const char* operation, const char* name, int error_number);
