// The log's chunks: a regular file's read at their offsets, a stream's read in
// order behind the bytes carried over from the chunk before.
#include "log/chunk_source.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace {

// Read with each chunk of a regular file, beyond its nominal end, so that its
// last line, which runs past that end, usually needs no second read.
constexpr std::size_t kLookahead = 4096;

// Carried over from a stream's chunk to the next at most: fewer than a chunk
// (behind a line feed of the chunk's read) or than a piece.
std::size_t most_carried(std::size_t chunk_size) {
  return chunk_size > kPieceMax ? chunk_size : kPieceMax;
}

}  // namespace

ChunkSource::ChunkSource(std::unique_ptr<LogFile> file, std::size_t chunk_size,
                         std::size_t block_size)
    : file_(std::move(file)),
      chunk_size_(chunk_size),
      block_size_(block_size != 0 ? block_size : chunk_size + kLookahead),
      most_chunk_bytes_(chunk_size) {
  assert(chunk_size_ > 0);
  if (!file_->seekable()) {
    stream_ = file_.get();
    return;
  }
  // A small log is read in blocks of about its size, in buffers to match.
  const auto size = static_cast<std::uint64_t>(file_->size_at_open());
  if (size < most_chunk_bytes_) most_chunk_bytes_ = static_cast<std::size_t>(size);
  if (most_chunk_bytes_ + kLookahead < block_size_) block_size_ = most_chunk_bytes_ + kLookahead;
}

ChunkSource::ChunkSource(std::unique_ptr<StreamSource> stream, std::size_t chunk_size)
    : own_stream_(std::move(stream)),
      stream_(own_stream_.get()),
      chunk_size_(chunk_size),
      block_size_(0),  // a stream is read a chunk at a time
      most_chunk_bytes_(chunk_size) {
  assert(chunk_size_ > 0);
}

std::uint64_t ChunkSource::chunks_at_open() const {
  if (!by_index()) return 0;
  const auto size = static_cast<std::uint64_t>(file_->size_at_open());
  return size == 0 ? 1 : (size + chunk_size_ - 1) / chunk_size_;
}

std::size_t ChunkSource::buffer_size() const {
  // A regular file's chunk is read a block at a time behind fewer than a
  // piece's kept bytes; a stream's is the carry and one chunk's read.
  return by_index() ? kPieceMax + block_size_ : chunk_size_ + most_carried(chunk_size_);
}

OpenedChunk ChunkSource::open(std::uint64_t index, char* buffer, Turn turn) {
  if (!by_index()) {
    holds_order(turn);
    // A stream's chunks come in the order of their indices: an index out of
    // that order is the caller's fault, told at once.
    assert(index == next_stream_index_);
    ++next_stream_index_;
    OpenedChunk opened = open_stream_chunk(buffer);
    // The next thread may read the stream's next chunk.
    turn.lock_.unlock();
    return opened;
  }
  const std::int64_t size = static_cast<std::int64_t>(chunk_size_);
  const std::int64_t start = static_cast<std::int64_t>(index) * size;
  // Every chunk is bounded alike: the log ends with the first chunk whose
  // read meets the end of the file, on the pool and without it, even when
  // the file grew since it was opened or ends right at a chunk's end.
  return {ChunkCursor(*file_, start, start + size, buffer, block_size_), std::nullopt};
}

OpenedChunk ChunkSource::open_stream_chunk(char* buffer) {
  if (!carry_) {
    // Had with the first chunk: memory that cannot be had fails its read,
    // and no chunk follows.
    try {
      carry_ = std::make_unique_for_overwrite<char[]>(most_carried(chunk_size_));
    } catch (const std::bad_alloc&) {
      stream_ended_ = true;
      return {std::nullopt, IoError{IoOperation::kRead, {}, ENOMEM}};
    }
  }
  std::memcpy(buffer, carry_.get(), carry_size_);
  const ReadResult read = stream_->read_next(buffer + carry_size_, chunk_size_);
  const std::size_t size = carry_size_ + read.got;
  std::size_t cut = size;
  if (!read.at_end || read.failed()) {
    // The chunk ends behind its last line feed; without one it holds pieces
    // of 255 bytes from its start, which is a piece's start.
    const std::size_t line_feed = std::string_view(buffer, size).rfind('\n');
    cut = line_feed != std::string_view::npos ? line_feed + 1 : size - size % kPieceMax;
  }
  if (read.failed() || read.at_end) {
    stream_ended_ = true;
    carry_size_ = 0;
  } else {
    carry_size_ = size - cut;
    assert(carry_size_ < most_carried(chunk_size_));
    std::memcpy(carry_.get(), buffer + cut, carry_size_);
  }
  // The pieces a failed read gave come first, then its failure, which ends
  // the piece it cut short as a line read would.
  return {ChunkCursor(std::string_view(buffer, cut), read.at_end && !read.failed(), read.error),
          std::nullopt};
}
