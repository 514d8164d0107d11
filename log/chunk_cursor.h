// ChunkCursor: one chunk of the log cut into line pieces the way a C line
// read into a 256-byte buffer cuts the whole log. A chunk begins just after a
// line feed, so the pieces of a line never span two chunks and each chunk can
// be cut on its own.
#pragma once


#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "log/log_file.h"
#include "platform/io_error.h"

enum class PieceStatus { kPiece, kEnd, kError };

// No chunk limit: the chunk runs to the end of the file.
inline constexpr std::int64_t kToTheEnd = std::numeric_limits<std::int64_t>::max();

class ChunkCursor {
 public:
  // The chunk of a regular file that begins just after the first line feed
  // at or after offset start - 1 (at 0 for start 0) and ends just after the
  // first line feed at or after offset limit - 1, or at the end of the file.
  // Reads block bytes at a time into buffer, which holds kPieceMax + block.
  ChunkCursor(const LogFile& file, std::int64_t start, std::int64_t limit, char* buffer, std::size_t block);

  // A chunk already in memory: bytes ends at a piece's end, and ends_log
  // tells whether the log ended right behind it; error_after, when set, is
  // the read that failed right behind it.
  ChunkCursor(std::string_view bytes, bool ends_log, IoResult error_after = {});

  // Takes the next piece: the bytes up to and including the first line feed,
  // or 255 bytes, whichever comes first. kEnd once the chunk is cut, also
  // when the end of the log cut its last piece short (that piece is
  // dropped); kError once a read failed. The view stays valid until the next
  // call.
  PieceStatus read_piece(std::string_view& piece);

  // The unread bytes already buffered, all of them, for taking whole lines
  // straight from them, and how many of their first bytes a line may begin
  // at and still belong to the chunk: none when the last piece did not end a
  // line, or once the chunk is cut.
  struct BufferedLines {
    std::string_view bytes;
    std::size_t line_starts = 0;
  };
  BufferedLines buffered_lines() const {
    if (state_ != State::kCutting || !at_line_start_) return {};
    const std::string_view bytes(data_ + begin_, end_ - begin_);
    if (limit_ == kToTheEnd) return {bytes, bytes.size()};
    const std::int64_t here = position();
    if (here >= limit_) return {};
    const auto before_limit = static_cast<std::uint64_t>(limit_ - here);
    return {bytes, before_limit < bytes.size() ? static_cast<std::size_t>(before_limit) : bytes.size()};
  }

  // Takes the first size buffered bytes, which end in a line feed, as the
  // next piece, or as the next whole lines.
  void take_buffered(std::size_t size) {
    begin_ += size;
    at_line_start_ = true;
  }

  // True once a piece was cut short by the end of the log, or the end of the
  // log came right after the chunk's last piece.
  bool reached_log_end() const { return state_ == State::kLogEnd; }

  // True once a read failed; error() is its failure.
  bool failed() const { return state_ == State::kFailed; }
  const IoResult& error() const { return error_; }

 private:
  enum class State { kCutting, kChunkDone, kLogEnd, kFailed };

  // The file offset of the first unread byte.
  std::int64_t position() const { return next_offset_ - static_cast<std::int64_t>(end_ - begin_); }

  // True once the chunk's last piece, the one that ends in the first line
  // feed at or after limit - 1, has been taken.
  bool past_limit() const { return at_line_start_ && position() >= limit_; }

  // Reads the next block behind the kept unread bytes, which are fewer than
  // a piece. False when the read failed.
  bool refill();

  // Passes over the bytes up to and including the first line feed.
  void skip_to_line_start();

  void fail(const IoResult& error);

  const LogFile* file_ = nullptr;  // nullptr for a chunk in memory
  char* buffer_ = nullptr;
  std::size_t block_ = 0;
  const char* data_ = nullptr;  // the buffered bytes, behind the kept ones
  std::size_t begin_ = 0;       // first unread byte of data_
  std::size_t end_ = 0;         // one past the last byte read into data_
  std::int64_t next_offset_ = 0;       // the file offset of data_[end_]
  std::int64_t limit_ = kToTheEnd;
  bool at_line_start_ = true;   // the last piece ended in a line feed
  bool file_ended_ = false;     // a read ran into the end of the file
  bool ends_log_ = false;       // the end of the data is the end of the log
  IoResult error_after_;        // a failed read right behind the data
  State state_ = State::kCutting;
  IoResult error_;
};
