// Reading the log at offsets or in order, short of a test's fault.
#include "log/log_file.h"

#include <utility>

std::unique_ptr<LogFile> LogFile::open(FileSystem& files, const char* name, int& error_number,
                                       ReadFault fault) {
  Opened<InputFile> opened = files.open_for_reading(name);
  error_number = opened.error_number;
  if (opened.file == nullptr) return nullptr;
  return std::make_unique<LogFile>(std::move(opened.file), fault);
}

std::size_t LogFile::before_fault(std::int64_t offset, std::size_t size) const {
  if (fault_.offset < 0 || fault_.offset >= offset + static_cast<std::int64_t>(size)) return size;
  return fault_.offset > offset ? static_cast<std::size_t>(fault_.offset - offset) : 0;
}

ReadResult LogFile::read_at(std::int64_t offset, char* buffer, std::size_t size) const {
  const std::size_t allowed = before_fault(offset, size);
  ReadResult result = file_->read_at(offset, buffer, allowed);
  if (!result.at_end && !result.failed && allowed < size) {
    result.failed = true;
    result.error_number = fault_.error_number;
  }
  return result;
}

ReadResult LogFile::read_next(char* buffer, std::size_t size) {
  const std::size_t allowed = before_fault(stream_offset_, size);
  ReadResult result = file_->read_next(buffer, allowed);
  stream_offset_ += static_cast<std::int64_t>(result.got);
  if (!result.at_end && !result.failed && allowed < size) {
    result.failed = true;
    result.error_number = fault_.error_number;
  }
  return result;
}
