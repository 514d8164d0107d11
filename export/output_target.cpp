// Writing the export; see output_target.h.
#include "export/output_target.h"

#include <cstring>

#include "common/system_files.h"

std::string OutputTarget::failure(int error_number) const {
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
  if (const int failed = write_standard_output(bytes.data(), bytes.size()); failed != 0) {
    error = failure(failed);
    return false;
  }
  return true;
}

bool OutputTarget::commit(std::string& error) {
  if (name_.empty()) return true;
  if (const int failed = file_.commit(); failed != 0) {
    error = failure(failed);
    return false;
  }
  return true;
}
