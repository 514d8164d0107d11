// Reading the log's file descriptor at offsets or in order.
#include "log/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// One system read at the offset, or from the stream when offset is -1,
// repeated when a signal interrupts it.
ssize_t read_once(int descriptor, char* buffer, std::size_t size, off_t offset) {
  for (;;) {
    const ssize_t n = offset < 0 ? ::read(descriptor, buffer, size)
                                 : ::pread(descriptor, buffer, size, offset);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

std::unique_ptr<LogFile> LogFile::open(const char* name, ReadFault fault) {
  // "-" is standard input, opened as /dev/stdin is; "./-" names a file "-".
  const bool standard_input = std::strcmp(name, "-") == 0;
  const int descriptor = ::open(standard_input ? "/dev/stdin" : name, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat info {};
  const bool regular = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
  return std::unique_ptr<LogFile>(
      new LogFile(descriptor, regular, regular ? info.st_size : 0, fault));
}

LogFile::LogFile(int descriptor, bool seekable, off_t size, ReadFault fault)
    : descriptor_(descriptor), seekable_(seekable), size_at_open_(size), fault_(fault) {}

LogFile::~LogFile() { ::close(descriptor_); }

std::size_t LogFile::before_fault(off_t offset, std::size_t size) const {
  if (fault_.offset < 0 || fault_.offset >= offset + static_cast<off_t>(size)) return size;
  return fault_.offset > offset ? static_cast<std::size_t>(fault_.offset - offset) : 0;
}

ReadResult LogFile::read_at(off_t offset, char* buffer, std::size_t size) const {
  ReadResult result;
  const std::size_t allowed = before_fault(offset, size);
  while (result.got < allowed) {
    const ssize_t n = read_once(descriptor_, buffer + result.got, allowed - result.got,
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

ReadResult LogFile::peek_front(char* buffer, std::size_t size) {
  if (size > kFrontMax) size = kFrontMax;
  if (seekable_) return read_at(0, buffer, size);
  if (!front_pending_ && front_size_ == 0) {
    front_read_ = read_stream(front_, size);
    front_size_ = front_read_.got;
    front_pending_ = true;
  }
  ReadResult result = front_read_;
  result.got = front_size_ < size ? front_size_ : size;
  std::memcpy(buffer, front_, result.got);
  return result;
}

ReadResult LogFile::read_next(char* buffer, std::size_t size) {
  if (!front_pending_) return read_stream(buffer, size);
  // The bytes peek_front took come first, then what their read met.
  const std::size_t left = front_size_ - front_begin_;
  ReadResult result;
  result.got = left < size ? left : size;
  std::memcpy(buffer, front_ + front_begin_, result.got);
  front_begin_ += result.got;
  if (front_begin_ < front_size_ || result.got == size) return result;
  front_pending_ = false;
  if (front_read_.at_end || front_read_.failed) {
    result.at_end = front_read_.at_end;
    result.failed = front_read_.failed;
    result.error_number = front_read_.error_number;
    return result;
  }
  ReadResult rest = read_stream(buffer + result.got, size - result.got);
  rest.got += result.got;
  return rest;
}

ReadResult LogFile::read_stream(char* buffer, std::size_t size) {
  ReadResult result;
  const std::size_t allowed = before_fault(stream_offset_, size);
  while (result.got < allowed) {
    const ssize_t n = read_once(descriptor_, buffer + result.got, allowed - result.got, -1);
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
