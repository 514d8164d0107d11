// Starting and joining a thread of the reading pool; see pool_thread.h.
#include "platform/pool_thread.h"

#include <utility>

#include "platform/process.h"

PoolThread::PoolThread(PoolThread&& other) noexcept
    : thread_(other.thread_), running_(std::exchange(other.running_, false)) {}

PoolThread& PoolThread::operator=(PoolThread&& other) noexcept {
  if (this != &other) {
    join();
    thread_ = other.thread_;
    running_ = std::exchange(other.running_, false);
  }
  return *this;
}

bool PoolThread::start(void* (*run)(void*), void* argument, std::size_t stack_size) {
  join();
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return false;
  const std::size_t least = least_thread_stack();
  if (stack_size < least) stack_size = least;
  // Should the size be refused, the thread gets the system's own size.
  ::pthread_attr_setstacksize(&attributes, stack_size);
  running_ = ::pthread_create(&thread_, &attributes, run, argument) == 0;
  ::pthread_attr_destroy(&attributes);
  return running_;
}

void PoolThread::join() {
  if (running_) ::pthread_join(thread_, nullptr);
  running_ = false;
}
