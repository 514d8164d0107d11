// Standard output through a stream that keeps its first failure; see
// standard_output.h.
#include "app/standard_output.h"

#include <unistd.h>

#include <cerrno>

namespace {

// The stream's write: all the bytes to descriptor 1, continuing short and
// interrupted writes. After a failure the bytes are dropped as if written,
// so the C library neither retries them nor holds them back.
ssize_t write_checked(void* cookie, const char* data, std::size_t size) {
  int& error = *static_cast<int*>(cookie);
  std::size_t left = size;
  while (error == 0 && left > 0) {
    const ssize_t wrote = ::write(STDOUT_FILENO, data, left);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error = wrote < 0 ? errno : ENOSPC;
      break;
    }
    data += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
  return static_cast<ssize_t>(size);
}

int close_checked(void* cookie) {
  int& error = *static_cast<int*>(cookie);
  // After an interrupted close the descriptor is closed all the same.
  if (::close(STDOUT_FILENO) != 0 && errno != EINTR && error == 0) error = errno;
  return 0;
}

}  // namespace

CheckedStandardOutput::CheckedStandardOutput() : original_(stdout) {
  const cookie_io_functions_t functions = {nullptr, write_checked, nullptr, close_checked};
  stream_ = ::fopencookie(&error_, "w", functions);
  if (stream_ == nullptr) return;
  // Lines reach a terminal as they are printed, as the C library's own
  // stdout would send them.
  ::setvbuf(stream_, nullptr, ::isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
  stdout = stream_;
}

CheckedStandardOutput::~CheckedStandardOutput() { finish(); }

int CheckedStandardOutput::finish() {
  if (finished_) return error_;
  finished_ = true;
  if (stream_ == nullptr) {
    // Without a stream of its own, the library's flags say whether it failed.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout) != 0) && error_ == 0) error_ = EIO;
    return error_;
  }
  std::fclose(stream_);
  stdout = original_;
  return error_;
}
