// Uses of the annotated locks that clang's thread-safety analysis must
// accept, and, one at a time by THREAD_CASE, faults it must refuse; compiled
// by thread_annotations_test.sh, never linked.
#include <memory>

#include "platform/mutex.h"
#include "platform/thread_annotations.h"

class Counter {
 public:
  // Right: every guarded use under the lock, each wait in a loop.
  int take() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    while (count_ == 0) changed_.wait(mutex_);
    --count_;
    lock.unlock();
    lock.lock();
    return *last_ + held_count();
  }
  void add() EXCLUDES(mutex_) {
    {
      MutexLock lock(mutex_);
      ++count_;
    }
    changed_.notify_one();
  }
  int handed(std::unique_lock<Mutex>& lock) {
    mutex_.assert_held();  // as a lock handed over tells it
    (void)lock;
    return count_;
  }

  int fault() {
#if THREAD_CASE == 1  // a guarded member read without the lock
    return count_;
#elif THREAD_CASE == 2  // a guarded member written without the lock
    count_ = 1;
#elif THREAD_CASE == 3  // a guarded pointer's target read without the lock
    return *last_;
#elif THREAD_CASE == 4  // a function that expects the lock, called without it
    return held_count();
#elif THREAD_CASE == 5  // a function that takes the lock, called with it held
    MutexLock lock(mutex_);
    add();
#elif THREAD_CASE == 6  // a guarded member read after the lock was given up
    MutexLock lock(mutex_);
    lock.unlock();
    return count_;
#elif THREAD_CASE == 7  // a wait without the lock it gives up
    changed_.wait(mutex_);
#endif
    return 0;
  }

 private:
  int held_count() const REQUIRES(mutex_) { return count_; }

  Mutex mutex_;
  ConditionVariable changed_;
  int count_ GUARDED_BY(mutex_) = 0;
  std::unique_ptr<int> last_ PT_GUARDED_BY(mutex_) = std::make_unique<int>(0);
};

int main() {
  Counter counter;
  counter.add();
  return counter.fault() + counter.take();
}
