// OutputFile: an output file whose open, writes and commit are checked, and
// which replaces its target only when complete.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/io_error.h"

// The first failure on the file is kept and every later write to it is
// skipped. A file that goes away without close_output leaves its target as
// it was.
struct OutputFile {
  std::unique_ptr<ReplacementFile> file;  // nullptr when it could not be opened
  std::string name;
  IoResult error;  // the first failure
  bool in_place = false;  // the new file has taken the target's place
};

// Opens the output that will replace the named file; error is set when that
// fails, and the file is then not open.
OutputFile open_output(FileSystem& files, const char* name);

// Writes the bytes unless the file has already failed.
void write_output(OutputFile& out, const void* data, std::size_t size);

// Writes a zero-terminated text unless the file has already failed.
void write_output_text(OutputFile& out, const char* text);

// Completes the file and puts it in place of its target, unless something
// failed; the first failure, or nothing. When the folder cannot be synced
// after, the new file is in place (out.in_place) and the error says so.
IoResult close_output(OutputFile& out);
