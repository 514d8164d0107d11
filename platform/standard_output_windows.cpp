// CheckedStandardOutput on Windows, whose C runtime makes no stream of a
// program's own: stdout stays the runtime's, fully buffered where it is not
// the console, and its error flag and errno say at the end whether a write
// failed; see standard_output.h.
#include <io.h>

#include <cerrno>

#include "platform/standard_output.h"

CheckedStandardOutput::CheckedStandardOutput() : original_(stdout) {
  target_.fd = _fileno(original_);
  // Lines reach the console as they are printed; a file or a pipe takes them
  // in blocks, as elsewhere.
  if (!_isatty(target_.fd)) std::setvbuf(original_, nullptr, _IOFBF, BUFSIZ);
}

CheckedStandardOutput::~CheckedStandardOutput() { finish(); }

int CheckedStandardOutput::finish() {
  if (finished_) return target_.error;
  finished_ = true;
  errno = 0;
  if (std::fflush(original_) != 0 || std::ferror(original_) != 0) {
    target_.error = errno != 0 ? errno : EIO;
  }
  return target_.error;
}
