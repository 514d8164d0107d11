// Writing the export; see output_target.h.
#include "export/output_target.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string OutputTarget::failure(int error_number) const {
  if (error_number == ENOMEM) return "pav-export: out of memory";
  return "pav-export: cannot write " + (name_.empty() ? std::string("standard output") : name_) +
         ": " + std::strerror(error_number);
}

bool OutputTarget::open(const std::string& name, std::string& error) {
  name_ = is_standard_output(name) ? std::string() : name;
  if (name_.empty()) return true;
  if (const int failed = file_.open(name_.c_str()); failed != 0) {
    error = failure(failed);
    return false;
  }
  return true;
}

bool OutputTarget::write(std::string_view bytes, std::string& error) {
  if (!name_.empty()) {
    if (const int failed = file_.write(bytes.data(), bytes.size()); failed != 0) {
      error = failure(failed);
      return false;
    }
    return true;
  }
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) {
      error = failure(errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

bool OutputTarget::commit(std::string& error) {
  if (name_.empty()) return true;
  if (const int failed = file_.commit(); failed != 0) {
    error = failure(failed);
    return false;
  }
  if (const int failed = file_.folder_sync_error(); failed != 0) {
    error = "Error " + std::to_string(failed) + " syncing the folder of " + name_ + ": " +
            std::strerror(failed) + "\n";
    return false;
  }
  return true;
}
