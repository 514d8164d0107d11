// OutputFile: an output file whose open, writes, flush and close are checked.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

// The first failure on the file prints "Error %d writing %s: %s" and every
// later write to it is skipped.
struct OutputFile {
  std::FILE* file = nullptr;
  const char* name = "";
  bool failed = false;
  std::unique_ptr<char[]> buffer;  // the stream's buffer, freed after the close
};

// Opens the named file with open_or_report and a buffer large enough that a
// report of tens of thousands of rows takes few writes; file is nullptr when
// the open failed (the error line is printed).
OutputFile open_output(const char* name, const char* mode);

// Opens a file in the given mode; prints "Error %d opening %s: %s" and
// returns nullptr when that fails.
std::FILE* open_or_report(const char* name, const char* mode);

// Writes the bytes unless the file has already failed.
void write_output(OutputFile& out, const void* data, std::size_t size);

// Writes a zero-terminated text unless the file has already failed.
void write_output_text(OutputFile& out, const char* text);

// Flushes and closes the file; true when nothing written to it ever failed.
bool close_output(OutputFile& out);

// Prints a failed operation on a file with the system's text for the error
// number, e.g. "Error 2 opening x.log: No such file or directory", and an
// empty line, as the system's text carries a line end of its own.
void print_file_error(const char* operation, const char* name, int error_number);
