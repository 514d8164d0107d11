// Buffered, checked standard output; see standard_output.h.
#include "platform/standard_output.h"

#include <cstring>

// Text gathers in buffer_ and goes to files_ when the buffer fills, when a terminal's text holds a
// line feed, or at finish(); the first failure stays in error_ and stops later writes.
StandardOutput::StandardOutput(FileSystem& files)
    : files_(files), by_line_(files.standard_output_is_terminal()) {}

StandardOutput::~StandardOutput() { finish(); }

void StandardOutput::flush() {
  if (!error_ && buffered_ > 0) error_ = files_.write_standard_output(buffer_, buffered_);
  // Emptied even after a failure, so the copy in write() still fits.
  buffered_ = 0;
}

void StandardOutput::write(std::string_view text) {
  if (error_ || finished_ || text.empty()) return;
  const bool line_ends = by_line_ && text.find('\n') != std::string_view::npos;
  if (buffered_ + text.size() > sizeof buffer_) {
    flush();
    if (text.size() >= sizeof buffer_) {
      // Too long for the buffer: it goes as it is.
      if (!error_) error_ = files_.write_standard_output(text.data(), text.size());
      return;
    }
  }
  std::memcpy(buffer_ + buffered_, text.data(), text.size());
  buffered_ += text.size();
  if (line_ends || buffered_ == sizeof buffer_) flush();
}

IoResult StandardOutput::finish() {
  if (finished_) return error_;
  finished_ = true;
  flush();
  // Called even after an earlier failure, which is the one kept; a second finish() only returns
  // it.
  if (IoResult failure = files_.finish_standard_output(); !error_) error_ = std::move(failure);
  return error_;
}
