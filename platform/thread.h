// Thread: a thread of the program's own, running a function on one argument,
// started with a stack of the size given (a small one for the reading pool)
// or the system's own, and joined when it goes. One type for every thread
// the programs start.
#pragma once

#include <pthread.h>

#include <cstddef>

class Thread {
 public:
  // The stack size that asks for the system's own, as a thread gets by default.
  static constexpr std::size_t kSystemStack = 0;

  Thread() = default;
  ~Thread() { join(); }
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts run(argument) on a new thread whose stack holds stack_size bytes,
  // or the least the system allows where that is more; kSystemStack for the
  // system's own size. False when the system gives no thread (too many
  // threads, no memory for the stack).
  bool start(void* (*run)(void*), void* argument, std::size_t stack_size);

  // True from a start that gave a thread until it is joined.
  bool running() const { return running_; }

  // Waits for the thread to end, if one was started.
  void join();

 private:
  pthread_t thread_{};
  bool running_ = false;
};
