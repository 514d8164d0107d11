// What a program takes from its system besides files: its command line (as
// both programs read it, with what a program sets up before it reads it),
// the processors it may run on and the least stack a thread may have.
#pragma once

#include <cstddef>
#include <memory>

// On Windows the arguments are taken from the command line as UTF-16 and
// given to the program as UTF-8, so that any file name reaches it whole,
// and standard input, output and error are switched to binary mode, so the
// programs read and write the same bytes as elsewhere (no CR added before a
// line feed, none taken away). Elsewhere the arguments are passed as they
// came and nothing else is done.
class ProgramArguments {
 public:
  ProgramArguments(int argc, char** argv);
  ~ProgramArguments();
  ProgramArguments(const ProgramArguments&) = delete;
  ProgramArguments& operator=(const ProgramArguments&) = delete;

  int count() const { return count_; }
  char** values() const { return values_; }

 private:
  struct Storage;
  std::unique_ptr<Storage> storage_;  // the converted arguments, if any
  int count_;
  char** values_;
};

// The processors the program may run on; 1 when the system does not say.
unsigned usable_processors();

// The least stack, in bytes, that the system gives a thread; 0 when it takes
// any size and rounds it up itself.
std::size_t least_thread_stack();
