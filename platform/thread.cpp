// Starting and joining a thread; see thread.h.
#include "platform/thread.h"

#include <utility>

#include "platform/process.h"

// Owns at most one joinable pthread: running_ marks whether thread_ still needs joining, and moves
// hand that duty over by clearing the source's flag.
Thread::Thread(Thread&& other) noexcept
    : thread_(other.thread_), running_(std::exchange(other.running_, false)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    // Overwriting thread_ first would lose the handle needed to join the old thread.
    join();
    thread_ = other.thread_;
    running_ = std::exchange(other.running_, false);
  }
  return *this;
}

bool Thread::start(void* (*run)(void*), void* argument, std::size_t stack_size) {
  join();
  if (stack_size == kSystemStack) {
    // A failed create leaves thread_ undefined; the false flag keeps join() off it.
    running_ = ::pthread_create(&thread_, nullptr, run, argument) == 0;
    return running_;
  }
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

void Thread::join() {
  if (running_) ::pthread_join(thread_, nullptr);
  // Makes a repeated join harmless, such as the destructor's after an explicit one.
  running_ = false;
}
