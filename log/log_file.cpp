// Reading the log's file descriptor at offsets or in order, through the
// system's calls in common/system_files.h.
#include "log/log_file.h"

#include <cerrno>

std::unique_ptr<LogFile> LogFile::open(const char* name, ReadFault fault) {
  const OpenedInput opened = open_input(name);
  if (opened.descriptor < 0) {
    errno = opened.error_number;
    return nullptr;
  }
  const std::optional<FileStatus> status = descriptor_status(opened.descriptor);
  const bool regular = status && status->regular;
  return std::unique_ptr<LogFile>(new LogFile(
      opened.descriptor, regular, regular ? static_cast<off_t>(status->size) : 0, fault));
}

LogFile::LogFile(int descriptor, bool seekable, off_t size, ReadFault fault)
    : descriptor_(descriptor), seekable_(seekable), size_at_open_(size), fault_(fault) {}

LogFile::~LogFile() { close_input(descriptor_); }

std::size_t LogFile::before_fault(off_t offset, std::size_t size) const {
  if (fault_.offset < 0 || fault_.offset >= offset + static_cast<off_t>(size)) return size;
  return fault_.offset > offset ? static_cast<std::size_t>(fault_.offset - offset) : 0;
}

ReadResult LogFile::read_at(off_t offset, char* buffer, std::size_t size) const {
  ReadResult result;
  const std::size_t allowed = before_fault(offset, size);
  while (result.got < allowed) {
    const ssize_t n = read_input(descriptor_, buffer + result.got, allowed - result.got,
                                 offset + static_cast<off_t>(result.got));
    if (n < 0) {
      result.failed = true;
      result.error_number = errno;
      return result;
    }
    if (n == 0) {
      result.at_end = true;
      return result;
    }
    result.got += static_cast<std::size_t>(n);
  }
  if (allowed < size) {
    result.failed = true;
    result.error_number = fault_.error_number;
  }
  return result;
}

ReadResult LogFile::read_next(char* buffer, std::size_t size) {
  ReadResult result;
  const std::size_t allowed = before_fault(stream_offset_, size);
  while (result.got < allowed) {
    const ssize_t n = read_input(descriptor_, buffer + result.got, allowed - result.got, -1);
    if (n < 0) {
      result.failed = true;
      result.error_number = errno;
      break;
    }
    if (n == 0) {
      result.at_end = true;
      break;
    }
    result.got += static_cast<std::size_t>(n);
  }
  stream_offset_ += static_cast<off_t>(result.got);
  if (!result.at_end && !result.failed && allowed < size) {
    result.failed = true;
    result.error_number = fault_.error_number;
  }
  return result;
}
