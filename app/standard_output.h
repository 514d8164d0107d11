// CheckedStandardOutput: the program's standard output with every write,
// the last flush and the close checked, so that a run can say when its
// lines were lost (a full disk under "> out.txt").
#pragma once

#include <cstdio>

// While it lives, stdout is a stream of its own over descriptor 1 that keeps
// the first failure. After a failed write the stream takes no more bytes, so
// no later line lands behind a gap. SIGPIPE keeps its action: a closed pipe
// ends the program as it would have.
class CheckedStandardOutput {
 public:
  CheckedStandardOutput();
  // Puts the C library's own stdout back.
  ~CheckedStandardOutput();
  CheckedStandardOutput(const CheckedStandardOutput&) = delete;
  CheckedStandardOutput& operator=(const CheckedStandardOutput&) = delete;

  // Flushes and closes standard output; 0, or the errno of the first write,
  // flush or close that failed.
  int finish();

 private:
  std::FILE* original_;
  std::FILE* stream_ = nullptr;  // nullptr when it could not be made
  int error_ = 0;
  bool finished_ = false;
};
