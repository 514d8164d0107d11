// Finding and removing the temporary files of killed runs; see
// stale_temporaries.h.
#include "platform/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// True for ".pav-XXXXXX.tmp" with six letters or digits for the Xs.
bool is_temporary_name(const char* name) {
  if (std::strlen(name) != 15 || std::strncmp(name, ".pav-", 5) != 0 ||
      std::strcmp(name + 11, ".tmp") != 0) {
    return false;
  }
  for (int i = 5; i < 11; ++i) {
    const char c = name[i];
    const bool letter_or_digit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit) return false;
  }
  return true;
}

constexpr int kAnotherFile = -1;

// 0 when name in the folder dir_fd is the regular file open as fd;
// kAnotherFile when the name is gone or stands for something else; else the
// errno of a look at either that failed, which tells nothing.
int compare_name(int dir_fd, const char* name, int fd) {
  struct stat open_file {};
  struct stat named {};
  if (::fstat(fd, &open_file) != 0) return errno;
  if (!S_ISREG(open_file.st_mode)) return kAnotherFile;
  if (::fstatat(dir_fd, name, &named, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? kAnotherFile : errno;
  }
  return named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino ? 0 : kAnotherFile;
}

// True when name in the folder dir_fd is the regular file open as fd.
bool names_the_file(int dir_fd, const char* name, int fd) {
  return compare_name(dir_fd, name, fd) == 0;
}

// Removes the named file when no run holds it: the lock is had, and the name
// still stands for the file that was locked. The lock is held until the name
// is gone, so a run that made the file meanwhile finds it gone once it has
// the lock.
void remove_if_stale(int dir_fd, const char* name) {
  const int fd = ::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && names_the_file(dir_fd, name, fd)) {
    ::unlinkat(dir_fd, name, 0);
  }
  ::close(fd);
}

}  // namespace

void remove_stale_temporaries(int dir_fd) {
  const int listing_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return;
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    ::close(listing_fd);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (is_temporary_name(entry->d_name)) remove_if_stale(dir_fd, entry->d_name);
  }
  ::closedir(listing);
}

int lock_temporary(int dir_fd, const char* name, int fd, int& look_error) {
  look_error = 0;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Held already: a run removing it as a dead run's file has it.
    return errno == EWOULDBLOCK ? kTemporaryTaken : kNoLock;
  }
  if (name != nullptr) {
    const int compared = compare_name(dir_fd, name, fd);
    if (compared == kAnotherFile) return kTemporaryTaken;
    if (compared != 0) {
      look_error = compared;
      return kTemporaryUnseen;
    }
  }
  // A copy shares the lock, which lasts until every copy is closed.
  const int lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return lock_fd >= 0 ? lock_fd : kNoLock;
}
