// Checked writes to the output files; see output_file.h.
#include "common/output_file.h"

#include <cerrno>
#include <cstring>

void print_file_error(const char* operation, const char* name, int error_number) {
  std::printf("Error %d %s %s: %s\n\n", error_number, operation, name,
              std::strerror(error_number));
}

std::FILE* open_or_report(const char* name, const char* mode) {
  std::FILE* file = std::fopen(name, mode);
  if (file == nullptr) print_file_error("opening", name, errno);
  return file;
}

OutputFile open_output(const char* name, const char* mode) {
  constexpr std::size_t kBufferSize = 64 * 1024;
  OutputFile out;
  out.name = name;
  out.file = open_or_report(name, mode);
  if (out.file != nullptr) {
    out.buffer = std::make_unique<char[]>(kBufferSize);
    std::setvbuf(out.file, out.buffer.get(), _IOFBF, kBufferSize);
  }
  return out;
}

static void note_failure(OutputFile& out) {
  if (!out.failed) print_file_error("writing", out.name, errno);
  out.failed = true;
}

void write_output(OutputFile& out, const void* data, std::size_t size) {
  if (out.failed || size == 0) return;
  if (std::fwrite(data, 1, size, out.file) != size) note_failure(out);
}

void write_output_text(OutputFile& out, const char* text) {
  write_output(out, text, std::strlen(text));
}

bool close_output(OutputFile& out) {
  if (out.file == nullptr) return !out.failed;
  if (std::fflush(out.file) != 0) note_failure(out);
  if (std::fclose(out.file) != 0) note_failure(out);
  out.file = nullptr;
  return !out.failed;
}
