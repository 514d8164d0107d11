// Annotations that state which lock guards which data, and which lock a
// function takes, gives up or expects held. Under clang, whose thread-safety
// analysis (-Wthread-safety) checks them at every use, they are its
// attributes; under other compilers they are nothing.
#pragma once

#if defined(__clang__)
#define PAV_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define PAV_THREAD_ANNOTATION(x)
#endif

// A type whose objects are locks (capabilities), such as a mutex.
#define CAPABILITY(name) PAV_THREAD_ANNOTATION(capability(name))
// A type whose object holds a lock for its lifetime (or until it gives it up).
#define SCOPED_CAPABILITY PAV_THREAD_ANNOTATION(scoped_lockable)

// A member read or written only with the lock held.
#define GUARDED_BY(lock) PAV_THREAD_ANNOTATION(guarded_by(lock))
// A pointer member whose pointee is read or written only with the lock held.
#define PT_GUARDED_BY(lock) PAV_THREAD_ANNOTATION(pt_guarded_by(lock))

// A function called with the locks held, which it keeps held.
#define REQUIRES(...) PAV_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function called without the locks held: it takes them itself.
#define EXCLUDES(...) PAV_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// A function that takes the locks (this object's, when none is named).
#define ACQUIRE(...) PAV_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
// A function that gives the locks up (this object's, when none is named).
#define RELEASE(...) PAV_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// A function that returns only when the lock is held, taken by a caller.
#define ASSERT_CAPABILITY(lock) PAV_THREAD_ANNOTATION(assert_capability(lock))
// A function that returns the lock named.
#define RETURN_CAPABILITY(lock) PAV_THREAD_ANNOTATION(lock_returned(lock))

// A function the analysis leaves out; each use says why.
#define NO_THREAD_SAFETY_ANALYSIS PAV_THREAD_ANNOTATION(no_thread_safety_analysis)
