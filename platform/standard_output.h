// StandardOutput: a program's standard output, buffered, with every write and
// the end checked, so that a run can say when its lines were lost (a full
// disk under "> out.txt"). It writes through the file system's standard
// output, the one path to it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "platform/file_system.h"

// Text reaches a terminal line by line, as it is written; anything else
// (a file, a pipe) takes it in blocks of BUFSIZ, as the C library's own
// stdout would send it, so that what goes to a terminal or beside standard
// error keeps its order. The first failure is kept, and every later byte is
// dropped, so no later line lands behind a gap. SIGPIPE keeps its action: a
// closed pipe ends the program at the write that meets it.
class StandardOutput {
 public:
  explicit StandardOutput(FileSystem& files);
  // Hands over what is buffered; finish() says how that went.
  ~StandardOutput();
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  void write(std::string_view text);

  // Hands over what is buffered and asks the system whether all the bytes
  // arrived; nothing, or the first failure. Later calls give the same
  // answer.
  IoResult finish();

 private:
  // Hands the buffered bytes to the file system unless something failed.
  void flush();

  FileSystem& files_;
  bool by_line_;
  char buffer_[BUFSIZ];
  std::size_t buffered_ = 0;
  IoResult error_;
  bool finished_ = false;
};
