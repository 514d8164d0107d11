// A library preloaded into a program under test to make one step of writing
// a temporary output file fail. The temporary file is the nth file the
// program creates with O_CREAT | O_EXCL or O_TMPFILE (PAV_FAULT_FILE, from
// 1); PAV_FAULT names the fault:
//   write:E, fsync:E, close:E, link:E, rename:E, dirsync:E
//              that step fails with errno E (close closes the file first;
//              link is the naming of an unnamed file)
//   short:0    every write to the file takes at most 7 bytes
//   eintr:0    every other write to the file is interrupted before it starts
//   signal:S   the program gets signal S when it syncs the file
//   linksignal:S  the program gets signal S when it names the unnamed file
//   linkedsignal:S  the program gets signal S once the unnamed file has its
//              temporary name, before that name is put in the target's place
//   taken:H    the moment the file is made, another open of it takes its
//              lock and removes its name, as a run removing a dead run's
//              temporary file does when it comes first; with H 1 that open
//              still holds the lock, with 0 it is closed
//   fstat:E    the first fstat of the file fails with errno E
//   fstatall:E every fstat of the file, and of every file made after it,
//              fails with errno E
//   stdout:E   every write to descriptor 1 fails with errno E
//   zero:0     every write to the file takes no byte and says so (returns 0)
//   stdoutzero:0  likewise every write to descriptor 1
//   alloc:K    after K allocations by new of at least 64 KiB, every such
//              allocation fails (the file counting plays no part)
//   unlock:E   once a rollback journal (a name ending "-journal") is
//              removed, as a commit does, every fcntl that lets a lock go
//              (F_SETLK with F_UNLCK) fails with errno E, as ENOLCK on NFS
//              does (the file counting plays no part)
//   allocone:K only the allocation by new of at least 64 KiB that K such
//              allocations came before fails; every other one succeeds
// With PAV_FAULT_FIRED=PATH the file PATH is created when an allocation
// fault makes an allocation fail, so a test can tell a K past the program's
// last large allocation.
// With PAV_FAULT_NAMED=1 every O_TMPFILE open fails with EOPNOTSUPP, as on a
// file system without unnamed files, so the named temporary file is used.
// With PAV_FAULT_NO_FLINK=1 every link from a descriptor itself
// (AT_EMPTY_PATH) fails with ENOENT, as for a process that may not make one.
// Built without the sanitizers, for the tests only.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct Fault {
  bool read = false;
  bool named = false;
  char step[16] = {};
  int value = 0;
  int nth_file = 1;
  int files_seen = 0;
  int file_fd = -1;
  int dir_fd = -1;
  bool closed = false;  // the file was closed: its naming or rename comes next
  bool linked = false;  // the closed file was given a name
  int writes = 0;
  bool stat_failed = false;  // the fstat fault fired
  int large_allocations = 0;
  bool journal_removed = false;  // for unlock: a journal was removed
};

Fault& fault() {
  static Fault state;
  if (!state.read) {
    state.read = true;
    if (const char* text = std::getenv("PAV_FAULT")) {
      const char* colon = std::strchr(text, ':');
      const std::size_t length = colon != nullptr ? static_cast<std::size_t>(colon - text) : 0;
      if (length < sizeof state.step) std::memcpy(state.step, text, length);
      if (colon != nullptr) state.value = std::atoi(colon + 1);
    }
    if (const char* nth = std::getenv("PAV_FAULT_FILE")) state.nth_file = std::atoi(nth);
    const char* named = std::getenv("PAV_FAULT_NAMED");
    state.named = named != nullptr && std::strcmp(named, "1") == 0;
  }
  return state;
}

bool is_step(const char* step) { return std::strcmp(fault().step, step) == 0; }

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int failed(int error_number) {
  errno = error_number;
  return -1;
}

bool is_unnamed(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

// Locks the file that path names in the folder through an open of its own
// and removes the name; the open stays when held.
void take_away(int dir_fd, const char* path, bool held) {
  using OpenAt = int (*)(int, const char*, int, ...);
  static OpenAt real = next<OpenAt>("openat");
  const int taker = real(dir_fd, path, O_RDONLY | O_CLOEXEC);
  if (taker < 0) return;
  if (::flock(taker, LOCK_EX | LOCK_NB) == 0) ::unlinkat(dir_fd, path, 0);
  if (!held) ::close(taker);
}

// True when this fstat of fd is the one the fstat fault fails.
bool stat_fails(int fd) {
  Fault& f = fault();
  if (fd < 0 || fd != f.file_fd) return false;
  if (is_step("fstatall")) return true;
  if (!is_step("fstat") || f.stat_failed) return false;
  f.stat_failed = true;
  return true;
}

// The fstat named name, or its fault.
template <typename Status>
int fstat_of(const char* name, int fd, Status* status) {
  using Fstat = int (*)(int, Status*);
  static Fstat real = next<Fstat>(name);
  if (stat_fails(fd)) return failed(fault().value);
  return real(fd, status);
}

// The older fstat named name that takes a version, or its fault.
template <typename Status>
int fxstat_of(const char* name, int version, int fd, Status* status) {
  using Fxstat = int (*)(int, int, Status*);
  static Fxstat real = next<Fxstat>(name);
  if (stat_fails(fd)) return failed(fault().value);
  return real(version, fd, status);
}

bool takes_mode(int flags) { return (flags & O_CREAT) != 0 || is_unnamed(flags); }

int open_at(const char* name, int dir_fd, const char* path, int flags, mode_t mode) {
  using OpenAt = int (*)(int, const char*, int, ...);
  static OpenAt real = next<OpenAt>(name);
  Fault& f = fault();
  if (is_unnamed(flags) && f.named) return failed(EOPNOTSUPP);
  const int fd = real(dir_fd, path, flags, mode);
  const bool creates = ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) || is_unnamed(flags);
  const int nth = fd >= 0 && creates ? ++f.files_seen : 0;
  if (nth > f.nth_file && is_step("fstatall")) f.file_fd = fd;
  if (nth == f.nth_file) {
    f.file_fd = fd;
    f.dir_fd = dir_fd;
    if (is_step("taken") && !is_unnamed(flags)) take_away(dir_fd, path, f.value == 1);
  }
  return fd;
}

}  // namespace

extern "C" {

int openat(int dir_fd, const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = takes_mode(flags) ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  return open_at("openat", dir_fd, path, flags, mode);
}

int openat64(int dir_fd, const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = takes_mode(flags) ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  return open_at("openat64", dir_fd, path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static Write real = next<Write>("write");
  Fault& f = fault();
  if (fd == STDOUT_FILENO && is_step("stdout")) return failed(f.value);
  if (fd == STDOUT_FILENO && is_step("stdoutzero")) return 0;
  if (fd >= 0 && fd == f.file_fd) {
    ++f.writes;
    if (is_step("write")) return failed(f.value);
    if (is_step("zero")) return 0;
    if (is_step("short") && size > 7) size = 7;
    if (is_step("eintr") && f.writes % 2 == 1) return failed(EINTR);
  }
  return real(fd, data, size);
}

int fsync(int fd) {
  using Fsync = int (*)(int);
  static Fsync real = next<Fsync>("fsync");
  Fault& f = fault();
  if (fd >= 0 && fd == f.file_fd) {
    if (is_step("fsync")) return failed(f.value);
    if (is_step("signal")) ::raise(f.value);
  }
  if (fd >= 0 && fd == f.dir_fd && f.closed && is_step("dirsync")) return failed(f.value);
  return real(fd);
}

int close(int fd) {
  using Close = int (*)(int);
  static Close real = next<Close>("close");
  Fault& f = fault();
  if (fd >= 0 && fd == f.file_fd) {
    f.file_fd = -1;
    f.closed = true;
    const int result = real(fd);
    if (is_step("close")) return failed(f.value);
    return result;
  }
  if (fd >= 0 && fd == f.dir_fd && f.closed) f.dir_fd = -1;
  return real(fd);
}

int linkat(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path, int flags) {
  using LinkAt = int (*)(int, const char*, int, const char*, int);
  static LinkAt real = next<LinkAt>("linkat");
  Fault& f = fault();
  const char* no_flink = std::getenv("PAV_FAULT_NO_FLINK");
  if ((flags & AT_EMPTY_PATH) != 0 && no_flink != nullptr && std::strcmp(no_flink, "1") == 0) {
    return failed(ENOENT);
  }
  bool named_now = false;
  if ((f.closed || f.file_fd >= 0) && !f.linked && new_dir_fd == f.dir_fd) {
    f.linked = true;
    if (is_step("link")) return failed(f.value);
    if (is_step("linksignal")) ::raise(f.value);
    named_now = is_step("linkedsignal");
  }
  const int result = real(old_dir_fd, old_path, new_dir_fd, new_path, flags);
  if (named_now && result == 0) ::raise(f.value);
  return result;
}

int renameat(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path) {
  using RenameAt = int (*)(int, const char*, int, const char*);
  static RenameAt real = next<RenameAt>("renameat");
  Fault& f = fault();
  if (f.closed && old_dir_fd == f.dir_fd && is_step("rename")) return failed(f.value);
  return real(old_dir_fd, old_path, new_dir_fd, new_path);
}

// The variants of fstat a program may call, by the C library's version and
// the size of its file offsets.
int fstat(int fd, struct stat* status) { return fstat_of("fstat", fd, status); }
int fstat64(int fd, struct stat64* status) { return fstat_of("fstat64", fd, status); }
int __fxstat(int version, int fd, struct stat* status);
int __fxstat(int version, int fd, struct stat* status) {
  return fxstat_of("__fxstat", version, fd, status);
}
int __fxstat64(int version, int fd, struct stat64* status);
int __fxstat64(int version, int fd, struct stat64* status) {
  return fxstat_of("__fxstat64", version, fd, status);
}

int unlink(const char* path) {
  using Unlink = int (*)(const char*);
  static Unlink real = next<Unlink>("unlink");
  const int result = real(path);
  const std::size_t length = std::strlen(path);
  constexpr char kJournal[] = "-journal";
  if (result == 0 && length >= sizeof kJournal - 1 &&
      std::strcmp(path + length - (sizeof kJournal - 1), kJournal) == 0) {
    fault().journal_removed = true;
  }
  return result;
}

}  // extern "C"

namespace {

// fcntl as the program called it, or the unlock fault's failure.
int control(const char* name, int fd, int command, void* argument) {
  using Fcntl = int (*)(int, int, ...);
  static Fcntl real_fcntl = next<Fcntl>("fcntl");
  static Fcntl real_fcntl64 = next<Fcntl>("fcntl64");
  Fault& f = fault();
  if (command == F_SETLK && f.journal_removed && is_step("unlock") &&
      static_cast<struct flock*>(argument)->l_type == F_UNLCK) {
    return failed(f.value);
  }
  const Fcntl real = std::strcmp(name, "fcntl64") == 0 && real_fcntl64 ? real_fcntl64 : real_fcntl;
  return real(fd, command, argument);
}

}  // namespace

extern "C" {

// Every command of fcntl takes at most one argument, an int or a pointer,
// handed on as a pointer-sized word.
int fcntl(int fd, int command, ...) {
  va_list rest;
  va_start(rest, command);
  void* argument = va_arg(rest, void*);
  va_end(rest);
  return control("fcntl", fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
  va_list rest;
  va_start(rest, command);
  void* argument = va_arg(rest, void*);
  va_end(rest);
  return control("fcntl64", fd, command, argument);
}

}  // extern "C"

namespace {

constexpr std::size_t kLargeAllocation = 64 * 1024;

// Says that an allocation fault fired, where the test asked to be told.
void tell_fired() {
  if (const char* path = std::getenv("PAV_FAULT_FIRED")) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
}

// True when the alloc or allocone fault says that this allocation fails.
bool allocation_fails(std::size_t size) {
  if (size < kLargeAllocation) return false;
  const bool from_k = is_step("alloc");
  if (!from_k && !is_step("allocone")) return false;
  const int before = __atomic_fetch_add(&fault().large_allocations, 1, __ATOMIC_RELAXED);
  const bool fails = from_k ? before >= fault().value : before == fault().value;
  if (fails) tell_fired();
  return fails;
}

// Memory for new, or nullptr when an allocation fault says this one fails.
void* allocate(std::size_t size) {
  if (allocation_fails(size)) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void* allocate_or_throw(std::size_t size) {
  void* memory = allocate(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

// Every form of new and delete but the aligned ones, over malloc and free.
void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
