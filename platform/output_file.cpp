// Checked writes to the output files; see output_file.h.
#include "platform/output_file.h"

#include <cstring>
#include <utility>

OutputFile open_output(FileSystem& files, const char* name) {
  OutputFile out;
  out.name = name;
  Opened<ReplacementFile> opened = files.open_replacement(name);
  if (opened.file == nullptr) {
    out.error = IoError{IoOperation::kOpen, out.name, opened.error_number};
  }
  out.file = std::move(opened.file);
  return out;
}

static void note_failure(OutputFile& out, int error_number) {
  if (!out.error) out.error = IoError{IoOperation::kWrite, out.name, error_number};
  out.file.reset();
}

void write_output(OutputFile& out, const void* data, std::size_t size) {
  if (out.error || size == 0) return;
  if (const int error_number = out.file->write(data, size); error_number != 0) {
    note_failure(out, error_number);
  }
}

void write_output_text(OutputFile& out, const char* text) {
  write_output(out, text, std::strlen(text));
}

IoResult close_output(OutputFile& out) {
  if (!out.error) {
    if (const int error_number = out.file->commit(); error_number != 0) {
      note_failure(out, error_number);
    } else {
      out.in_place = true;
      if (const int sync_error = out.file->folder_sync_error(); sync_error != 0) {
        out.error = IoError{IoOperation::kSyncFolder, out.name, sync_error};
      }
    }
  }
  out.file.reset();
  return out.error;
}
