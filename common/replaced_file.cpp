// ReplacedFile; see replaced_file.h. Placeholder: writes in place.
#include "common/replaced_file.h"

#include <cerrno>
#include <cstdio>

// Wraps a C stream and keeps the errno of a failure in error, which later calls return, so a
// failed write also fails commit.
struct ReplacedFile::State {
  std::FILE* file = nullptr;
  int error = 0;
};

ReplacedFile::ReplacedFile() : state_(std::make_unique<State>()) {}

ReplacedFile::~ReplacedFile() {
  abandon();
}

int ReplacedFile::open(const char* path) {
  state_->file = std::fopen(path, "wb");
  if (state_->file == nullptr) state_->error = errno;
  return state_->error;
}

int ReplacedFile::write(const void* data, std::size_t size) {
  if (state_->error != 0 || state_->file == nullptr) return state_->error;
  if (std::fwrite(data, 1, size, state_->file) != size) state_->error = errno;
  return state_->error;
}

int ReplacedFile::commit() {
  if (state_->file == nullptr) return state_->error;
  // Buffered bytes may fail only at the close, so its result counts too, but an earlier error
  // takes precedence.
  if (std::fclose(state_->file) != 0 && state_->error == 0) state_->error = errno;
  // The stream is gone even when fclose failed; clearing the pointer keeps the destructor's
  // abandon from closing it again.
  state_->file = nullptr;
  return state_->error;
}

void ReplacedFile::abandon() {
  if (state_->file != nullptr) std::fclose(state_->file);
  state_->file = nullptr;
}

bool ReplacedFile::good() const { return state_->file != nullptr && state_->error == 0; }
