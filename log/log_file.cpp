// Reading the log at offsets or in order.
#include "log/log_file.h"

#include <cstring>
#include <utility>

// Opens the log and reads it by offset or in order, with a small stash that lets a stream's first
// bytes be looked at before they are consumed. peek_front fills the stash, and read_next empties
// it before it goes back to the file.
std::unique_ptr<LogFile> LogFile::open(FileSystem& files, const char* name, IoResult& error) {
  Opened<InputFile> opened = files.open_for_reading(name);
  if (opened.file == nullptr) {
    error = std::move(opened.error);
    if (error) error->name = name;
    return nullptr;
  }
  return std::make_unique<LogFile>(std::move(opened.file), name);
}

ReadResult LogFile::read_at(std::int64_t offset, char* buffer, std::size_t size) const {
  return file_->read_at(offset, buffer, size);
}

ReadResult LogFile::peek_front(char* buffer, std::size_t size) {
  if (size > kFrontMax) size = kFrontMax;
  if (seekable()) return read_at(0, buffer, size);
  // A stream is read just once for peeking, so a later peek gets no more than the first one took.
  // The size limit above keeps that read within front_.
  if (!front_pending_ && front_size_ == 0) {
    front_read_ = file_->read_next(front_, size);
    front_size_ = front_read_.got;
    front_pending_ = true;
  }
  ReadResult result = front_read_;
  result.got = front_size_ < size ? front_size_ : size;
  std::memcpy(buffer, front_, result.got);
  return result;
}

ReadResult LogFile::read_next(char* buffer, std::size_t size) {
  if (!front_pending_) return file_->read_next(buffer, size);
  // The bytes peek_front took come first, then what their read met.
  const std::size_t left = front_size_ - front_begin_;
  ReadResult result;
  result.got = left < size ? left : size;
  std::memcpy(buffer, front_ + front_begin_, result.got);
  front_begin_ += result.got;
  // A buffer filled exactly leaves front_pending_ set, so the next call, with 0 bytes left,
  // reports the stored end or failure or reads on.
  if (front_begin_ < front_size_ || result.got == size) return result;
  front_pending_ = false;
  if (front_read_.at_end || front_read_.failed()) {
    result.at_end = front_read_.at_end;
    result.error = front_read_.error;
    return result;
  }
  ReadResult rest = file_->read_next(buffer + result.got, size - result.got);
  rest.got += result.got;
  return rest;
}
