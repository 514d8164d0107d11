// ByteSink: where a generator of bytes (the records of pav.dat, the lines of
// the report) puts what it makes, in order. The program hands in a sink that
// writes a file; a test one that keeps the bytes.
#pragma once

#include <string>
#include <string_view>

class ByteSink {
 public:
  virtual ~ByteSink() = default;

  // Takes the bytes after those before. A sink that cannot keep them (its
  // file failed) drops them and says so at its own end, not here.
  virtual void append(std::string_view bytes) = 0;
};

// Keeps the bytes in a string.
class StringByteSink final : public ByteSink {
 public:
  void append(std::string_view bytes) override { bytes_ += bytes; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};
