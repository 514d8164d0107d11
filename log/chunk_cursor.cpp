// Cutting one chunk of the log into line pieces, reading it block by block.
#include "log/chunk_cursor.h"

#include <cassert>
#include <cstring>
#include <utility>

ChunkCursor::ChunkCursor(const LogFile& file, std::int64_t start, std::int64_t limit, char* buffer,
                         std::size_t block)
    : file_(&file), buffer_(buffer), block_(block), data_(buffer + kPieceMax), limit_(limit),
      ends_log_(true) {
  assert(block > 0);
  if (start == 0) return;
  next_offset_ = start - 1;
  skip_to_line_start();
}

ChunkCursor::ChunkCursor(std::string_view bytes, bool ends_log, IoResult error_after)
    : data_(bytes.data()),
      end_(bytes.size()),
      next_offset_(static_cast<std::int64_t>(bytes.size())),
      file_ended_(true),
      ends_log_(ends_log),
      error_after_(std::move(error_after)) {}

void ChunkCursor::fail(const IoResult& error) {
  state_ = State::kFailed;
  error_ = error;
}

bool ChunkCursor::refill() {
  const std::size_t kept = end_ - begin_;
  // A whole piece would have been cut from the unread bytes.
  assert(kept < kPieceMax);
  char* front = buffer_ + kPieceMax - kept;
  std::memmove(front, data_ + begin_, kept);
  const ReadResult result = file_->read_at(next_offset_, buffer_ + kPieceMax, block_);
  data_ = front;
  begin_ = 0;
  end_ = kept + result.got;
  next_offset_ += static_cast<std::int64_t>(result.got);
  if (result.failed()) {
    fail(result.error);
    return false;
  }
  file_ended_ = result.at_end;
  return true;
}

void ChunkCursor::skip_to_line_start() {
  // Only a line feed before offset limit - 1 starts the chunk before its
  // limit; without one the chunk is empty, and a line that runs on through
  // it is read once, by the chunk it begins in.
  for (;;) {
    if (!refill()) return;
    const std::int64_t first = next_offset_ - static_cast<std::int64_t>(end_);  // the offset of data_[0]
    std::size_t searched = end_;
    if (limit_ != kToTheEnd && limit_ - 1 - first < static_cast<std::int64_t>(searched)) {
      searched = static_cast<std::size_t>(limit_ - 1 - first);
    }
    const void* line_feed = std::memchr(data_, '\n', searched);
    if (line_feed != nullptr) {
      begin_ = static_cast<std::size_t>(static_cast<const char*>(line_feed) - data_) + 1;
      return;
    }
    begin_ = end_;
    if (searched < end_ || (limit_ != kToTheEnd && next_offset_ >= limit_ - 1)) {
      state_ = State::kChunkDone;
      return;
    }
    if (file_ended_) {
      state_ = State::kLogEnd;
      return;
    }
  }
}

PieceStatus ChunkCursor::read_piece(std::string_view& piece) {
  for (;;) {
    if (state_ == State::kFailed) return PieceStatus::kError;
    if (state_ != State::kCutting) return PieceStatus::kEnd;
    if (past_limit()) {
      state_ = State::kChunkDone;
      continue;
    }
    const char* start = data_ + begin_;
    const std::size_t available = end_ - begin_;
    const std::size_t limit = available < kPieceMax ? available : kPieceMax;
    const void* line_feed = std::memchr(start, '\n', limit);
    if (line_feed != nullptr || available >= kPieceMax) {
      const std::size_t size =
          line_feed != nullptr ? static_cast<const char*>(line_feed) - start + 1 : kPieceMax;
      piece = std::string_view(start, size);
      begin_ += size;
      at_line_start_ = line_feed != nullptr;
      return PieceStatus::kPiece;
    }
    if (file_ended_) {
      // A chunk in memory that the log goes on behind ends at a piece's end;
      // otherwise the read ran into the end of the log before it could stop.
      assert(ends_log_ || available == 0);
      begin_ = end_;
      if (error_after_) {
        fail(error_after_);
        continue;
      }
      state_ = ends_log_ ? State::kLogEnd : State::kChunkDone;
      continue;
    }
    refill();
  }
}
