// The calls on files that differ between systems, for POSIX systems; see
// system_files.h.
#include "common/system_files.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Wraps the POSIX calls for reading files, asking what they are, writing output and counting
// processors, and turns failures into return values. Both status calls end in status_of, so a name
// and a descriptor for the same file give the same device and inode. No state is kept between
// calls, and a descriptor from open_input stays open until the caller passes it to close_input.
FileStatus status_of(const struct stat& info) {
  FileStatus status;
  status.regular = S_ISREG(info.st_mode);
  status.folder = S_ISDIR(info.st_mode);
  status.size = status.regular ? static_cast<std::int64_t>(info.st_size) : 0;
  status.device = static_cast<std::uint64_t>(info.st_dev);
  status.inode = static_cast<std::uint64_t>(info.st_ino);
  return status;
}

}  // namespace

OpenedInput open_input(const char* name) {
  // "-" is standard input, opened as /dev/stdin is; "./-" names a file "-".
  const bool standard_input = std::strcmp(name, "-") == 0;
  OpenedInput opened;
  opened.descriptor = ::open(standard_input ? "/dev/stdin" : name, O_RDONLY | O_CLOEXEC);
  if (opened.descriptor < 0) opened.error_number = errno;
  return opened;
}

void close_input(int descriptor) { ::close(descriptor); }

ssize_t read_input(int descriptor, char* buffer, std::size_t size, off_t offset) {
  for (;;) {
    // read moves the descriptor's position on and works on pipes; pread leaves that position
    // alone.
    const ssize_t n = offset < 0 ? ::read(descriptor, buffer, size)
                                 : ::pread(descriptor, buffer, size, offset);
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::optional<FileStatus> file_status(const char* name) {
  struct stat info {};
  const int got = std::strcmp(name, "-") == 0 ? ::fstat(STDIN_FILENO, &info) : ::stat(name, &info);
  if (got != 0) return std::nullopt;
  return status_of(info);
}

std::optional<FileStatus> descriptor_status(int descriptor) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) return std::nullopt;
  return status_of(info);
}

int write_standard_output(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t wrote = ::write(STDOUT_FILENO, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    // One write may take only part: if 60 of 100 bytes go, the next turn sends 40 from data + 60.
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return 0;
}

unsigned usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Counts the processors this process is allowed, not those installed: bound to 2 of 8, it gives
  // 2.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}
