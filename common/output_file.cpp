// Checked writes to the output files; see output_file.h.
#include "common/output_file.h"

#include <cstdio>
#include <cstring>

// Takes an output file through open_output, write_output and close_output, in that order, with the
// failed flag shared by all three. The first failed open or write prints a message and sets the
// flag; from then on writes do nothing and close_output abandons the file. A caller can therefore
// write without checks and test the result of close_output.
void print_file_error(const char* operation, const char* name, int error_number) {
  std::printf("Error %d %s %s: %s\n\n", error_number, operation, name,
              std::strerror(error_number));
}

OutputFile open_output(const char* name) {
  OutputFile out;
  // Only the pointer is kept for later messages, so the name must outlive the OutputFile.
  out.name = name;
  if (const int error_number = out.file.open(name); error_number != 0) {
    print_file_error("opening", name, error_number);
    out.failed = true;
  }
  return out;
}

bool output_open(const OutputFile& out) { return out.file.good(); }

static void note_failure(OutputFile& out, int error_number) {
  if (!out.failed) print_file_error("writing", out.name, error_number);
  out.failed = true;
}

void write_output(OutputFile& out, const void* data, std::size_t size) {
  if (out.failed || size == 0) return;
  if (const int error_number = out.file.write(data, size); error_number != 0) {
    note_failure(out, error_number);
  }
}

void write_output_text(OutputFile& out, const char* text) {
  write_output(out, text, std::strlen(text));
}

bool close_output(OutputFile& out) {
  if (out.failed) {
    out.file.abandon();
    return false;
  }
  if (const int error_number = out.file.commit(); error_number != 0) {
    note_failure(out, error_number);
    return false;
  }
  out.in_place = true;
  if (const int error_number = out.file.folder_sync_error(); error_number != 0) {
    print_file_error("syncing the folder of", out.name, error_number);
    out.failed = true;
  }
  return !out.failed;
}
