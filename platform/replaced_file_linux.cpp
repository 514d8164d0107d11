// ReplacedFile: the temporary file beside the target, its checked writes and
// its rename over the target; see replaced_file.h.
#include "platform/replaced_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/interrupted.h"
#include "platform/stale_temporaries.h"
#include "platform/temporary_files.h"
#include "platform/write_descriptor.h"

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kMostLinksFollowed = 40;
constexpr int kNameAttempts = 100;

// True when the link lies in /proc, as the links behind /dev/stdout and
// /dev/fd/N do: such a link names an open file, not a path to follow.
bool names_an_open_file(const std::string& link) {
  const std::size_t slash = link.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : link.substr(0, slash + 1);
  struct statfs system {};
  return ::statfs(folder.c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// The descriptor of this process that a link such as /dev/stdout,
// /dev/fd/N or /proc/self/fd/N names; -1 for any other link, such as one
// into another process's folder of descriptors.
int own_descriptor(const std::string& link) {
  const std::size_t slash = link.rfind('/');
  if (slash == std::string::npos || slash + 1 == link.size()) return -1;
  char* end = nullptr;
  const long number = std::strtol(link.c_str() + slash + 1, &end, 10);
  if (*end != '\0' || number < 0 || number > 1 << 30) return -1;
  struct stat folder {};
  struct stat own {};
  if (::stat(link.substr(0, slash + 1).c_str(), &folder) != 0 ||
      ::stat("/proc/self/fd", &own) != 0 || folder.st_dev != own.st_dev ||
      folder.st_ino != own.st_ino) {
    return -1;
  }
  return static_cast<int>(number);
}

// Follows symlinks from path to the name that is not one (it may not exist),
// or to a link that names an open file (open_file then set). Returns 0, or
// the errno of the failure.
int final_target(const char* path, std::string& target, bool& open_file) {
  target = path;
  open_file = false;
  for (int links = 0;; ++links) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(status.st_mode)) return 0;
    if (names_an_open_file(target)) {
      open_file = true;
      return 0;
    }
    if (links == kMostLinksFollowed) return ELOOP;
    std::string link(static_cast<std::size_t>(status.st_size) + 1, '\0');
    ssize_t length = 0;
    for (;;) {
      length = ::readlink(target.c_str(), link.data(), link.size());
      if (length < 0) return errno;
      if (static_cast<std::size_t>(length) < link.size()) break;
      link.resize(link.size() * 2);  // the link grew since lstat
    }
    link.resize(static_cast<std::size_t>(length));
    const std::size_t slash = target.rfind('/');
    if (link.front() == '/' || slash == std::string::npos) {
      target = link;
    } else {
      target = target.substr(0, slash + 1) + link;
    }
  }
}

// A name no other run picks: from the process, the clock and the attempt.
void make_temporary_name(int attempt, char (&name)[kTemporaryNameSize]) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t bits = static_cast<std::uint64_t>(now.tv_nsec) ^
                       (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                       (static_cast<std::uint64_t>(::getpid()) << 40) ^
                       (static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15u);
  // A round of splitmix64 spreads the bits over the whole word.
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
  bits ^= bits >> 31;
  std::memcpy(name, ".pav-XXXXXX.tmp", sizeof ".pav-XXXXXX.tmp");
  for (int i = 5; i < 11; ++i) {
    name[i] = kLetters[bits % (sizeof kLetters - 1)];
    bits /= sizeof kLetters - 1;
  }
}

int sync_file(int fd) {
  return retry_interrupted([fd] { return ::fsync(fd); }) != 0 ? errno : 0;
}

}  // namespace

struct ReplacedFile::State {
  int fd = -1;
  int dir_fd = -1;  // the target's folder, while a temporary file exists
  int slot = -1;    // the temporary file's place on the signals' list
  int lock_fd = -1;  // holds the temporary file's lock until it is renamed
  bool in_place = false;
  bool unnamed = false;    // the file has no name until commit() gives it one
  bool named = false;      // the folder holds the file under the temporary name
  bool replacing = false;  // the target exists
  int error = 0;
  int folder_error = 0;
  char temporary[kTemporaryNameSize] = {};
  std::string target_name;  // the final target's name in its folder
  std::unique_ptr<char[]> buffer;
  std::size_t buffered = 0;

  int fail(int error_number);
  void discard_file();
  void remove_temporary();
  void release_lock();
  int open_in_place(const char* path, const std::string& target, bool open_file);
  int open_temporary(const std::string& target, const struct stat* replaced);
  bool open_unnamed(mode_t create_mode);
  int open_named(mode_t create_mode);
  int open_file(mode_t create_mode);
  int close_written();
  int put_unnamed_in_place();
  int link_as(const char* name) const;
  int link_and_rename();
  int flush();
};

int ReplacedFile::State::fail(int error_number) {
  if (error == 0) error = error_number;
  remove_temporary();
  return error;
}

// Closes the temporary file and removes its name, if it has one, keeping
// the folder open for another.
void ReplacedFile::State::discard_file() {
  if (fd >= 0) ::close(fd);
  fd = -1;
  if (named) {
    ::unlinkat(dir_fd, temporary, 0);
    forget_temporary_file(slot);
    slot = -1;
    named = false;
  }
  unnamed = false;
  release_lock();
}

void ReplacedFile::State::remove_temporary() {
  discard_file();
  if (dir_fd >= 0) ::close(dir_fd);
  dir_fd = -1;
}

void ReplacedFile::State::release_lock() {
  if (lock_fd >= 0) ::close(lock_fd);
  lock_fd = -1;
}

// A descriptor of this process named through /proc (standard output as
// /dev/stdout) is written through a copy of itself, so the bytes go where its
// position stands and move it, as the program's own writes to it would.
// Another open file named through /proc is written at its end.
int ReplacedFile::State::open_in_place(const char* path, const std::string& target,
                                       bool open_file) {
  in_place = true;
  if (const int own = open_file ? own_descriptor(target) : -1; own >= 0) {
    fd = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
    return fd < 0 ? fail(errno) : 0;
  }
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (open_file ? O_APPEND : O_TRUNC);
  // A FIFO waits for its reader, and a signal may interrupt the wait.
  fd = retry_interrupted([&] { return ::open(path, flags, 0666); });
  return fd < 0 ? fail(errno) : 0;
}

// The path through which an unnamed file's descriptor can be linked.
struct DescriptorPath {
  char text[32];
  explicit DescriptorPath(int fd) { std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd); }
};

// Creates the file without a name in the folder, so that nothing is left
// should the program die before commit() names it. False where the file
// system or the kernel has no such files, or /proc is not there to link
// one through; the caller then creates a named temporary file.
bool ReplacedFile::State::open_unnamed(mode_t create_mode) {
  fd = retry_interrupted(
      [&] { return ::openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, create_mode); });
  if (fd < 0) return false;
  if (::access(DescriptorPath(fd).text, F_OK) != 0) {
    ::close(fd);
    fd = -1;
    return false;
  }
  unnamed = true;
  int no_look = 0;  // an unnamed file is not looked at
  lock_fd = std::max(lock_temporary(dir_fd, nullptr, fd, no_look), -1);
  return true;
}

// Creates a temporary file under a fresh name in the folder, locked for its
// run and listed for the ending signals to remove. A file that another run
// took for a dead run's before it was locked is left to that run, and
// another is made. A file that cannot be looked at once locked is a failed
// open of it: it is removed and another is made, and the open fails with
// that error only when every name has been tried.
int ReplacedFile::State::open_named(mode_t create_mode) {
  int error_number = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    make_temporary_name(attempt, temporary);
    const CleanupSignalsHeld held;
    fd = ::openat(dir_fd, temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, create_mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return fail(errno);
    int look_error = 0;
    const int lock = lock_temporary(dir_fd, temporary, fd, look_error);
    if (lock == kTemporaryTaken) {
      ::close(std::exchange(fd, -1));
      continue;
    }
    if (lock == kTemporaryUnseen) {
      // Removed by its name, which is safe: this run made the name an
      // instant ago with O_EXCL and holds the file's lock, and a run removes
      // a dead run's file only while it holds that lock, so none is removing
      // this one. The name could stand for another file only if a run had
      // removed this one before the lock and a file had been made since
      // under the same six random characters. The signals are held, so
      // nothing ends the run between the removal and the close.
      ::unlinkat(dir_fd, temporary, 0);
      ::close(std::exchange(fd, -1));
      error_number = look_error;
      continue;
    }
    named = true;
    lock_fd = std::max(lock, -1);
    slot = list_temporary_file(dir_fd, temporary);
    if (slot < 0) return fail(EMFILE);
  }
  return fd < 0 ? fail(error_number) : 0;
}

// Creates the temporary file, unnamed where the folder allows.
int ReplacedFile::State::open_file(mode_t create_mode) {
  return open_unnamed(create_mode) ? 0 : open_named(create_mode);
}

// Closes the descriptor written through, checking the close: after an
// interrupted close the file is closed all the same, and synced.
int ReplacedFile::State::close_written() {
  if (::close(std::exchange(fd, -1)) != 0 && errno != EINTR) return fail(errno);
  return 0;
}

// Gives the complete, synced unnamed file a name in the target's place: the
// target's own when there was no target, else a temporary name that a rename
// at once puts in the target's place (a link cannot replace a name). The file
// is linked through the copy of its descriptor that holds its lock, so the
// descriptor written through is closed, and its close checked, before it has
// a name. From the link to the rename the ending signals are held back, so
// only SIGKILL in that instant can leave the temporary name; a signal that
// came meanwhile ends the program once the file is in place.
int ReplacedFile::State::put_unnamed_in_place() {
  if (lock_fd < 0) lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (lock_fd < 0) return fail(errno);
  if (close_written() != 0) return error;
  // Holding the file being replaced keeps the rename from freeing its blocks.
  const int replaced =
      ::openat(dir_fd, target_name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  const int error_number = link_and_rename();
  if (replaced >= 0) ::close(replaced);
  return error_number;
}

// Links the unnamed file as name in the folder: from its descriptor itself
// where the kernel lets this process (a shorter call, and the instant a kill
// would leave the name lasts as long as the call), else through its path in
// /proc. Returns the call's result, errno set on failure.
int ReplacedFile::State::link_as(const char* name) const {
  if (::linkat(lock_fd, "", dir_fd, name, AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM && errno != EINVAL) return -1;
  const DescriptorPath self(lock_fd);
  return ::linkat(AT_FDCWD, self.text, dir_fd, name, AT_SYMLINK_FOLLOW);
}

int ReplacedFile::State::link_and_rename() {
  const CleanupSignalsHeld held;
  if (!replacing) {
    if (link_as(target_name.c_str()) == 0) {
      unnamed = false;
      return 0;
    }
    if (errno != EEXIST) return fail(errno);
    replacing = true;  // made meanwhile: it is replaced as any target is
  }
  for (int attempt = 0; attempt < kNameAttempts && !named; ++attempt) {
    make_temporary_name(attempt, temporary);
    if (link_as(temporary) == 0) {
      named = true;
    } else if (errno != EEXIST) {
      return fail(errno);
    }
  }
  if (!named) return fail(EEXIST);
  unnamed = false;
  if (::renameat(dir_fd, temporary, dir_fd, target_name.c_str()) != 0) return fail(errno);
  named = false;
  return 0;
}

// Creates the temporary file in the target's folder. A file that replaces
// another is created for its owner alone and given the replaced file's owner
// and mode before anything is written, so no one else can open it in between;
// a new file is created as any new file is, 0666 less the umask.
int ReplacedFile::State::open_temporary(const std::string& target, const struct stat* replaced) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  target_name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (target_name.empty()) return fail(EISDIR);
  dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return fail(errno);
  remove_stale_temporaries(dir_fd);
  replacing = replaced != nullptr;
  const mode_t create_mode = replacing ? 0600 : 0666;
  if (!replacing) return open_file(create_mode);
  // A file that cannot be looked at is a failed open of it: it is removed
  // and another made, until every try has failed.
  int error_number = 0;
  struct stat created {};
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    if (const int opened = open_file(create_mode); opened != 0) return opened;
    if (::fstat(fd, &created) == 0) {
      error_number = 0;
      break;
    }
    error_number = errno;
    discard_file();
  }
  if (error_number != 0) return fail(error_number);
  if (created.st_uid != replaced->st_uid || created.st_gid != replaced->st_gid) {
    // Only root may give a file away; anyone else keeps it as created.
    [[maybe_unused]] const int ignored = ::fchown(fd, replaced->st_uid, replaced->st_gid);
  }
  if (::fchmod(fd, replaced->st_mode & 0777) != 0) return fail(errno);
  return 0;
}

int ReplacedFile::State::flush() {
  const int error_number = write_all_to(fd, buffer.get(), buffered);
  buffered = 0;
  return error_number == 0 ? 0 : fail(error_number);
}

ReplacedFile::ReplacedFile() : state_(std::make_unique<State>()) {}

ReplacedFile::~ReplacedFile() { abandon(); }

ReplacedFile::ReplacedFile(ReplacedFile&& other) noexcept
    : state_(std::exchange(other.state_, std::make_unique<State>())) {}

ReplacedFile& ReplacedFile::operator=(ReplacedFile&& other) noexcept {
  if (this != &other) {
    abandon();
    state_.swap(other.state_);
  }
  return *this;
}

int ReplacedFile::open(const char* path) {
  abandon();
  *state_ = State{};
  State& s = *state_;
  if (*path == '\0') return s.fail(ENOENT);
  std::string target;
  bool open_file = false;
  if (const int error_number = final_target(path, target, open_file); error_number != 0) {
    return s.fail(error_number);
  }
  struct stat existing {};
  const bool exists = !open_file && ::stat(target.c_str(), &existing) == 0;
  if (!open_file && !exists && errno != ENOENT) return s.fail(errno);
  const int opened = open_file || (exists && !S_ISREG(existing.st_mode))
                         ? s.open_in_place(path, target, open_file)
                         : s.open_temporary(target, exists ? &existing : nullptr);
  if (opened != 0) return opened;
  s.buffer.reset(new (std::nothrow) char[kBufferSize]);
  return s.buffer == nullptr ? s.fail(ENOMEM) : 0;
}

int ReplacedFile::write(const void* data, std::size_t size) {
  State& s = *state_;
  if (s.error != 0) return s.error;
  if (s.fd < 0) return EBADF;
  const char* bytes = static_cast<const char*>(data);
  if (s.buffered + size > kBufferSize && s.flush() != 0) return s.error;
  if (size >= kBufferSize) {
    const int error_number = write_all_to(s.fd, bytes, size);
    return error_number == 0 ? 0 : s.fail(error_number);
  }
  std::memcpy(s.buffer.get() + s.buffered, bytes, size);
  s.buffered += size;
  return 0;
}

int ReplacedFile::commit() {
  State& s = *state_;
  if (s.error != 0) return s.error;
  if (s.fd < 0) return EBADF;
  if (s.flush() != 0) return s.error;
  // A terminal, a pipe or a device may not sync, and need not.
  if (const int error_number = sync_file(s.fd);
      error_number != 0 && !(s.in_place && error_number == EINVAL)) {
    return s.fail(error_number);
  }
  if (s.unnamed) {
    if (s.put_unnamed_in_place() != 0) return s.error;
  } else {
    if (s.close_written() != 0) return s.error;
    if (s.in_place) return 0;
    if (s.named) {
      // A reference to the file being replaced keeps the rename from freeing
      // its blocks, which takes milliseconds for a large file: the rename is
      // over sooner, and with it the time in which the temporary file would
      // be left should the run be killed.
      const int replaced =
          ::openat(s.dir_fd, s.target_name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
      const int renamed = ::renameat(s.dir_fd, s.temporary, s.dir_fd, s.target_name.c_str());
      const int error_number = errno;
      if (renamed == 0) {
        s.named = false;
        forget_temporary_file(std::exchange(s.slot, -1));
      }
      if (replaced >= 0) ::close(replaced);
      if (renamed != 0) return s.fail(error_number);
    }
  }
  s.release_lock();
  // The new name is lasting only once the folder is synced; a file system
  // that cannot sync a folder says EINVAL. The file is in place either way.
  const int error_number = sync_file(s.dir_fd);
  ::close(std::exchange(s.dir_fd, -1));
  if (error_number != 0 && error_number != EINVAL) s.folder_error = error_number;
  return 0;
}

int ReplacedFile::folder_sync_error() const { return state_->folder_error; }

void ReplacedFile::abandon() {
  if (state_ != nullptr) state_->remove_temporary();
}

bool ReplacedFile::good() const { return state_->fd >= 0 && state_->error == 0; }

bool ReplacedFile::in_place() const { return state_->in_place; }
