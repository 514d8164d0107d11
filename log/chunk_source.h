// ChunkSource: where the log's chunks come from. A regular file's chunk is
// read by its index, at its offset, from any thread at once; a stream's (a
// pipe's, or a log decompressed as it is read) are read in order, each behind
// the bytes the one before it left over past its last line (the carry), one
// thread at a time: a thread takes the stream's turn, which holds the
// source's own lock, before it claims the index of the chunk it then reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "log/chunk_cursor.h"
#include "log/log_file.h"
#include "log/stream_source.h"

// A chunk opened for cutting into pieces, or the read that failed.
struct OpenedChunk {
  std::optional<ChunkCursor> cursor;  // nothing when the read failed
  IoResult error;
};

class ChunkSource {
 public:
  // The chunks of the log file: by index for a regular file, in order for a
  // pipe. chunk_size bytes of the file each chunk starts from; block_size
  // bytes each read of a regular file takes, 0 for the chunk size and a
  // little more, so that a chunk's last line usually comes with its one read.
  ChunkSource(std::unique_ptr<LogFile> file, std::size_t chunk_size, std::size_t block_size);
  // The chunks of a log that can only be read in order and is no file.
  ChunkSource(std::unique_ptr<StreamSource> stream, std::size_t chunk_size);
  ChunkSource(const ChunkSource&) = delete;
  ChunkSource& operator=(const ChunkSource&) = delete;

  // True for a regular file, whose chunks open in any order.
  bool by_index() const { return stream_ == nullptr; }

  // The chunks of a regular file as it was when opened, at least 1; 0 for a
  // stream, whose chunks are known only as they are read.
  std::uint64_t chunks_at_open() const;

  // The most bytes of the log a chunk starts from: the chunk size, or a
  // smaller file's size.
  std::size_t most_chunk_bytes() const { return most_chunk_bytes_; }

  // The bytes of the buffer each reader of chunks needs.
  std::size_t buffer_size() const;

  // The right to read a stream's next chunk: held from claiming the chunk's
  // index until its bytes are read, so that a stream's chunks are read in the
  // order of their indices. A regular file's turn holds nothing.
  // Only take_turn() makes one.
  class Turn {
   private:
    friend class ChunkSource;
    Turn() = default;
    explicit Turn(std::mutex& order) : lock_(order) {}
    std::unique_lock<std::mutex> lock_;
  };

  // Waits while another thread holds a stream's turn.
  Turn take_turn() { return by_index() ? Turn() : Turn(order_); }

  // True once a stream's read met its end or failed: no chunk follows.
  bool ended(const Turn&) const { return !by_index() && stream_ended_; }

  // Opens chunk number index, read into buffer (of buffer_size() bytes): a
  // regular file's at its offset, a stream's as the bytes that follow the
  // last chunk's. The turn ends once the bytes are read.
  OpenedChunk open(std::uint64_t index, char* buffer, Turn turn);

 private:
  // The next chunk of the stream: the carry and one read, up to the last
  // piece's end that they hold; the rest is the next carry.
  OpenedChunk open_stream_chunk(char* buffer);

  std::unique_ptr<LogFile> file_;  // nullptr for a source of its own
  std::unique_ptr<StreamSource> own_stream_;
  StreamSource* stream_ = nullptr;  // nullptr for a regular file
  std::size_t chunk_size_;
  std::size_t block_size_;
  std::size_t most_chunk_bytes_;

  // A stream's bytes behind the last chunk's end, and the index of the chunk
  // it opens next, under order_; the carry is had with its first chunk.
  std::mutex order_;
  std::uint64_t next_stream_index_ = 0;
  std::unique_ptr<char[]> carry_;
  std::size_t carry_size_ = 0;
  bool stream_ended_ = false;
};
