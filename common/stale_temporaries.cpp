// Finding and removing the temporary files of killed runs; see
// stale_temporaries.h.
#include "common/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr time_t kFreshSeconds = 60;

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

// Removes the named file when no run holds it: the lock is had, and the name
// still stands for the file that was locked.
void remove_if_stale(int dir_fd, const char* name, time_t now) {
  const int fd = ::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat locked {};
  struct stat named {};
  if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
      (locked.st_size > 0 || locked.st_mtime + kFreshSeconds < now) &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(dir_fd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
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
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(listing)) {
    if (is_temporary_name(entry->d_name)) remove_if_stale(dir_fd, entry->d_name, now);
  }
  ::closedir(listing);
}

int lock_temporary(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return -1;
  // A copy shares the lock, which lasts until every copy is closed.
  return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}
