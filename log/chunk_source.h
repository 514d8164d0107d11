// ChunkSource: where the log's chunks come from. A regular file's chunk is
// read by its index, at its offset, from any thread at once; a stream's (a
// pipe's, or a log decompressed as it is read) are read in order, each behind
// the bytes the one before it left over past its last line (the carry), one
// thread at a time.
//
// Design:
// - Threads. Any thread may open chunks: the pool's threads, or the consumer
//   of the records when there is no pool.
// - Ownership. A regular file's chunks share only the file, whose reads at an
//   offset may run side by side, and the sizes fixed when the source is made.
//   A stream, its carry, the index of its next chunk and its end belong to
//   whichever thread holds the stream's turn.
// - Lock. order_ is the turn: take_turn() takes it, and open() gives it up
//   once the chunk's bytes are read, before the caller splits them. A thread
//   takes the turn before it claims the index of the chunk it then reads, so
//   a stream's chunks are read in the order of their indices. A regular
//   file's turn holds nothing. The turn is taken before any lock of the
//   caller (RecordStream's ring), never while one is held; the stream's own
//   lock (a DecompressedStream's) is taken inside the turn, by its read.
// - The turn travels from take_turn() through the caller to open(), which
//   the thread-safety analysis cannot follow: the functions given a turn
//   assert that it holds order_ (holds_order), and the analysis checks every
//   use of the guarded members from there.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "log/chunk_cursor.h"
#include "log/log_file.h"
#include "log/stream_source.h"
#include "platform/mutex.h"
#include "platform/thread_annotations.h"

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
    explicit Turn(Mutex& order) : lock_(order) {}
    std::unique_lock<Mutex> lock_;
  };

  // Waits while another thread holds a stream's turn.
  Turn take_turn() { return by_index() ? Turn() : Turn(order_); }

  // True once a stream's read met its end or failed: no chunk follows.
  bool ended(const Turn& turn) const {
    if (by_index()) return false;
    holds_order(turn);
    return stream_ended_;
  }

  // Opens chunk number index, read into buffer (of buffer_size() bytes): a
  // regular file's at its offset, a stream's as the bytes that follow the
  // last chunk's. The turn ends once the bytes are read.
  OpenedChunk open(std::uint64_t index, char* buffer, Turn turn);

 private:
  // The next chunk of the stream: the carry and one read, up to the last
  // piece's end that they hold; the rest is the next carry.
  OpenedChunk open_stream_chunk(char* buffer) REQUIRES(order_);

  // Tells the analysis that a stream's turn, made elsewhere, holds order_.
  void holds_order([[maybe_unused]] const Turn& turn) const ASSERT_CAPABILITY(order_) {
    assert(turn.lock_.owns_lock());
    order_.assert_held();
  }

  std::unique_ptr<LogFile> file_;  // nullptr for a source of its own
  std::unique_ptr<StreamSource> own_stream_;
  StreamSource* stream_ PT_GUARDED_BY(order_) = nullptr;  // nullptr for a regular file
  std::size_t chunk_size_;
  std::size_t block_size_;
  std::size_t most_chunk_bytes_;

  // A stream's bytes behind the last chunk's end, and the index of the chunk
  // it opens next, under order_ (the turn); the carry is had with its first
  // chunk. The stream itself is read only with the turn held too.
  Mutex order_;
  std::uint64_t next_stream_index_ GUARDED_BY(order_) = 0;
  std::unique_ptr<char[]> carry_ GUARDED_BY(order_);
  std::size_t carry_size_ GUARDED_BY(order_) = 0;
  bool stream_ended_ GUARDED_BY(order_) = false;
};
