// CheckedStandardOutput: the program's standard output with every write,
// the last flush and the close checked, so that a run can say when its
// lines were lost (a full disk under "> out.txt").
#pragma once

#include <cstdio>

// While it lives, stdout is a stream of its own over stdout's descriptor that
// keeps the first failure. After a failed write the stream takes no more bytes, so
// no later line lands behind a gap. SIGPIPE keeps its action: a closed pipe
// ends the program as it would have.
class CheckedStandardOutput {
 public:
  CheckedStandardOutput();
  // Puts the C library's own stdout back.
  ~CheckedStandardOutput();
  CheckedStandardOutput(const CheckedStandardOutput&) = delete;
  CheckedStandardOutput& operator=(const CheckedStandardOutput&) = delete;

  // Flushes standard output and closes a copy of its descriptor; 0, or the
  // errno of the first write, flush or close that failed.
  int finish();

  // The descriptor written to, and the first failure on it.
  struct Target {
    int fd = 1;
    int error = 0;
  };

 private:
  std::FILE* original_;
  std::FILE* stream_ = nullptr;  // nullptr when it could not be made
  Target target_;
  bool finished_ = false;
};
