// Writing the export; see output_target.h.
#include "export/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string failure(const char* what, const std::string& name, int error_number) {
  return "pav-export: " + std::string(what) + " " + name + ": " + std::strerror(error_number);
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// The mode a newly created file gets: 0666 less the umask.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool write_file_atomically(const std::string& path, const std::string& text, std::string& error) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = failure("cannot create a temporary file beside", path, errno);
    return false;
  }
  const bool written = ::fchmod(fd, new_file_mode()) == 0 && write_all(fd, text) &&
                       ::fsync(fd) == 0;
  const int write_errno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = failure("cannot write", path, written && closed ? errno : write_errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool write_standard_output(const std::string& text, std::string& error) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    error = failure("cannot write", "standard output", errno);
    return false;
  }
  return true;
}
