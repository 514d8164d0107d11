// Writing the export; see output_target.h.
#include "export/output_target.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/replaced_file.h"

namespace {

std::string failure(const char* what, const std::string& name, int error_number) {
  return "pav-export: " + std::string(what) + " " + name + ": " + std::strerror(error_number);
}

}  // namespace

bool write_file_atomically(const std::string& path, const std::string& text, std::string& error) {
  ReplacedFile file;
  if (const int error_number = file.open(path.c_str()); error_number != 0) {
    error = failure(file.in_place() ? "cannot open" : "cannot create a temporary file beside",
                    path, error_number);
    return false;
  }
  int error_number = file.write(text.data(), text.size());
  if (error_number == 0) error_number = file.commit();
  if (error_number != 0) {
    error = failure("cannot write", path, error_number);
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
