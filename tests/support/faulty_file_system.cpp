// Files that fail at a chosen byte; see faulty_file_system.h.
#include "support/faulty_file_system.h"

#include <atomic>
#include <utility>

namespace {

class FaultyFile final : public InputFile {
 public:
  FaultyFile(std::unique_ptr<InputFile> file, ReadFault fault)
      : file_(std::move(file)), fault_(fault) {}

  bool seekable() const override { return file_->seekable(); }
  std::int64_t size_at_open() const override { return file_->size_at_open(); }

  ReadResult read_at(std::int64_t offset, char* buffer, std::size_t size) const override {
    const std::size_t allowed = before_fault(offset, size);
    return failed_past(file_->read_at(offset, buffer, allowed), allowed, size);
  }

  ReadResult read_next(char* buffer, std::size_t size) override {
    const std::size_t allowed = before_fault(next_offset_, size);
    ReadResult result = file_->read_next(buffer, allowed);
    next_offset_ += static_cast<std::int64_t>(result.got);
    return failed_past(result, allowed, size);
  }

 private:
  // The bytes of [offset, offset + size) that may be read before the fault.
  std::size_t before_fault(std::int64_t offset, std::size_t size) const {
    if (fault_.offset < 0 || fault_.offset >= offset + static_cast<std::int64_t>(size)) return size;
    if (fault_.once && spent_.exchange(true)) return size;
    return fault_.offset > offset ? static_cast<std::size_t>(fault_.offset - offset) : 0;
  }

  // A read cut short of the fault fails there, unless it met the end first.
  ReadResult failed_past(ReadResult result, std::size_t allowed, std::size_t size) const {
    if (!result.at_end && !result.failed() && allowed < size) {
      result.error = IoError{IoOperation::kRead, {}, fault_.error_number};
    }
    return result;
  }

  std::unique_ptr<InputFile> file_;
  ReadFault fault_;
  mutable std::atomic<bool> spent_{false};  // a fault that fails once has failed
  std::int64_t next_offset_ = 0;            // bytes read_next has given so far
};

}  // namespace

std::unique_ptr<InputFile> with_fault(std::unique_ptr<InputFile> file, ReadFault fault) {
  return std::make_unique<FaultyFile>(std::move(file), fault);
}

Opened<InputFile> FaultyFileSystem::open_for_reading(const char* name) {
  Opened<InputFile> opened = files_.open_for_reading(name);
  if (opened.file != nullptr) opened.file = with_fault(std::move(opened.file), fault_);
  return opened;
}
