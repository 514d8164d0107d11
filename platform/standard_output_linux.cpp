// Standard output through a stream that keeps its first failure; see
// standard_output.h.
#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>

#include "platform/write_descriptor.h"

namespace {

// The stream's write: all the bytes to the descriptor, continuing short and
// interrupted writes. After a failure the bytes are dropped as if written,
// so the C library neither retries them nor holds them back.
ssize_t write_checked(void* cookie, const char* data, std::size_t size) {
  CheckedStandardOutput::Target& target = *static_cast<CheckedStandardOutput::Target*>(cookie);
  if (target.error == 0) target.error = write_all_to(target.fd, data, size);
  return static_cast<ssize_t>(size);
}

// A file system that reports a failed write only when the file is closed
// (NFS) does so on closing any descriptor of it: a copy is closed, so that
// standard output itself stays open for whatever runs after.
int close_checked(void* cookie) {
  CheckedStandardOutput::Target& target = *static_cast<CheckedStandardOutput::Target*>(cookie);
  const int copy = ::dup(target.fd);
  // After an interrupted close the descriptor is closed all the same.
  if (copy >= 0 && ::close(copy) != 0 && errno != EINTR && target.error == 0) {
    target.error = errno;
  }
  return 0;
}

}  // namespace

CheckedStandardOutput::CheckedStandardOutput() : original_(stdout) {
  std::fflush(original_);
  target_.fd = ::fileno(original_);
  const cookie_io_functions_t functions = {nullptr, write_checked, nullptr, close_checked};
  stream_ = ::fopencookie(&target_, "w", functions);
  if (stream_ == nullptr) return;
  // Lines reach a terminal as they are printed, as the C library's own
  // stdout would send them.
  ::setvbuf(stream_, nullptr, ::isatty(target_.fd) ? _IOLBF : _IOFBF, BUFSIZ);
  stdout = stream_;
}

CheckedStandardOutput::~CheckedStandardOutput() { finish(); }

int CheckedStandardOutput::finish() {
  if (finished_) return target_.error;
  finished_ = true;
  if (stream_ == nullptr) {
    // Without a stream of its own, the library's flags say whether it failed.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) target_.error = EIO;
    return target_.error;
  }
  std::fclose(stream_);
  stdout = original_;
  return target_.error;
}
