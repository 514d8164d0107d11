// PoolThread: a thread of the reading pool, started with a small stack of
// the size given, and joined when it goes.
#pragma once

#include <pthread.h>

#include <cstddef>

class PoolThread {
 public:
  PoolThread() = default;
  ~PoolThread() { join(); }
  PoolThread(PoolThread&& other) noexcept;
  PoolThread& operator=(PoolThread&& other) noexcept;
  PoolThread(const PoolThread&) = delete;
  PoolThread& operator=(const PoolThread&) = delete;

  // Starts run(argument) on a new thread whose stack holds stack_size bytes,
  // or the least the system allows where that is more. False when the
  // system gives no thread (too many threads, no memory for the stack).
  bool start(void* (*run)(void*), void* argument, std::size_t stack_size);

  // Waits for the thread to end, if one was started.
  void join();

 private:
  pthread_t thread_{};
  bool running_ = false;
};
