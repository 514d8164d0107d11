// Reading a stretch of a file as a file of its own.
#include "log/file_window.h"

ReadResult FileWindow::read_at(std::int64_t offset, char* buffer, std::size_t size) const {
  const std::int64_t left = offset < size_at_open() ? size_at_open() - offset : 0;
  const bool cut = static_cast<std::uint64_t>(left) < size;
  const std::size_t wanted = cut ? static_cast<std::size_t>(left) : size;
  ReadResult result = wanted == 0 ? ReadResult{} : file_->read_at(begin_ + offset, buffer, wanted);
  // The window ends where its stretch does, whatever follows in the file.
  if (cut && !result.failed()) result.at_end = true;
  return result;
}

ReadResult FileWindow::read_next(char* buffer, std::size_t size) {
  ReadResult result = read_at(next_, buffer, size);
  next_ += static_cast<std::int64_t>(result.got);
  return result;
}
