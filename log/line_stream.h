// LineStream: the log's tagged lines as records, in the log's order. A regular
// file is cut into chunks at line ends, which a pool of threads reads side by
// side and splits into records; a stream (a pipe) is read in order and its
// blocks are split by the pool. A bounded ring of chunks is in flight.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "log/chunk_cursor.h"
#include "log/decoder.h"
#include "log/line_record.h"
#include "log/log_file.h"
#include "log/stream_source.h"
#include "log/pool_thread.h"

// How the log is read. Every setting gives the same records.
struct ReadOptions {
  // Threads that split chunks; 1 splits each chunk on the reading thread
  // itself, when its records are wanted.
  unsigned threads = 1;
  // The bytes of the file each chunk starts from; smaller in tests, to cut
  // lines across chunk and block ends.
  std::size_t chunk_size = 256 * 1024;
  // The bytes one read takes; 0 for the chunk size and a little more, so that
  // a chunk's last line usually comes with the chunk's one read.
  std::size_t block_size = 0;
  // A thread for every so many chunks of a file at most: starting a thread
  // costs about as much as splitting a few chunks. 1 in tests, so that small
  // logs are split by every thread asked for.
  std::size_t chunks_per_thread = 8;
  // The library that inflates a gzip'd log, where the build has a choice.
  GzipLibrary gzip = GzipLibrary::kFastest;
};

// The most threads the pool runs, which keeps the memory of their buffers
// and of the chunks in flight bounded.
inline constexpr unsigned kMostThreads = 16;

// The most records handed over at once: a chunk with more, such as one that
// holds a long line of tagged pieces, is handed over in parts.
inline constexpr std::size_t kMostRecords = 4096;

class LineStream {
 public:
  LineStream(std::unique_ptr<LogFile> file, ReadOptions options);
  // A log that can only be read in order and is no file, such as a log
  // decompressed as it is read: split as a pipe is.
  LineStream(std::unique_ptr<StreamSource> stream, ReadOptions options);
  // Stops the pool after the chunks it is splitting.
  ~LineStream();
  LineStream(const LineStream&) = delete;
  LineStream& operator=(const LineStream&) = delete;

  // The next record, or nullptr at the end of the log and after a read
  // error, on every call from then on. Valid until the next call.
  const LineRecord* next() {
    if (next_ != end_) return next_++;
    return next_from_chunk();
  }

  // True once next() met the end of the log.
  bool reached_end() const { return state_ == State::kEnded; }
  // True once next() met a read error; error_number() is its errno.
  bool read_failed() const { return state_ == State::kFailed; }
  int error_number() const { return error_number_; }

  // Ends the stream as a read error with the errno would: for a reader of
  // the records that cannot go on, such as one that ran out of memory.
  void fail(int error_number);

 private:
  enum class State { kReading, kEnded, kFailed };
  enum class ChunkEnd : std::uint8_t { kMore, kLogEnd, kFailed };

  // One chunk's records, or a part of them, and how it ended: a slot of the
  // ring.
  struct Chunk {
    std::vector<LineRecord> records;
    ChunkEnd end = ChunkEnd::kMore;
    int error_number = 0;
    bool part = false;   // more records of the chunk follow
    bool ready = false;  // the records are the reader's to take
  };

  // A thread's own buffer for the bytes it reads.
  using Buffer = std::unique_ptr<char[]>;

  const LineRecord* next_from_chunk();
  // Makes the next chunk, or the next part of the current one, current,
  // once it has been split.
  void take_next_chunk();
  // Gives the current records' slot back to the pool.
  void give_back_current();
  // Without a pool: splits the next part of the current chunk.
  void split_next_part();
  // A cursor over chunk number index, read with buffer; for a stream, whose
  // chunks are read under order, nothing when its read failed (chunk says so).
  std::optional<ChunkCursor> open_chunk(std::uint64_t index, Chunk& chunk, char* buffer,
                                        std::unique_lock<std::mutex>& order);
  // The next chunk of a stream read into buffer: its bytes up to the last
  // piece's end that they hold. The rest is kept for the next chunk. Releases
  // order once it has read.
  std::optional<ChunkCursor> read_stream_chunk(Chunk& chunk, char* buffer,
                                               std::unique_lock<std::mutex>& order);
  // How the chunk cut by cursor ended.
  void end_chunk(const ChunkCursor& cursor, Chunk& chunk) const;
  // Puts the records of chunk number index, or a part of them, in its slot.
  // For a part, waits until the reader gives the buffer back; false when the
  // pool stops meanwhile.
  bool hand_over(std::uint64_t index, Chunk& chunk, bool part);
  Buffer new_buffer() const;
  void start_pool(unsigned threads);
  static void* run_worker(void* stream);
  void work();
  // Splits chunks until the pool stops or the log ends; a failed allocation
  // ends the chunk being split as a read error.
  void work_with(char* buffer);

  // The stream a pipe's chunks are read from: the file itself, or a source
  // of its own; nullptr for a regular file, whose chunks are read by offset.
  bool seekable() const { return stream_ == nullptr; }
  void set_up(ReadOptions options);

  std::unique_ptr<LogFile> file_;  // nullptr for a source of its own
  std::unique_ptr<StreamSource> own_stream_;
  StreamSource* stream_ = nullptr;
  std::size_t chunk_size_;
  std::size_t block_size_;
  std::uint64_t chunk_count_;  // chunks of the file; a stream's grow until it ends

  // The reader's side.
  const LineRecord* next_ = nullptr;
  const LineRecord* end_ = nullptr;
  Chunk current_;
  bool have_current_ = false;
  std::uint64_t current_index_ = 0;
  State state_ = State::kReading;
  int error_number_ = 0;
  Buffer own_buffer_;  // for splitting without a pool
  std::optional<ChunkCursor> own_cursor_;  // the chunk being split without a pool

  // The pool's side, under mutex_.
  std::vector<Buffer> thread_buffers_;  // one for each thread, had before it starts
  std::size_t buffers_taken_ = 0;
  std::vector<PoolThread> threads_;
  std::mutex mutex_;
  std::condition_variable chunk_ready_;
  std::condition_variable slot_free_;
  std::condition_variable part_taken_;
  std::vector<Chunk> ring_;
  std::uint64_t next_claim_ = 0;  // the next chunk a thread takes
  std::uint64_t consumed_ = 0;    // chunks handed to the reader and given back
  std::uint64_t last_chunk_ = UINT64_MAX;  // the chunk that ends the log, once known
  bool stop_ = false;

  // A stream's bytes behind the last chunk's end, under stream_mutex_, which
  // a thread holds from taking a chunk until it has read its bytes.
  std::mutex stream_mutex_;
  Buffer carry_;
  std::size_t carry_size_ = 0;
  bool stream_ended_ = false;  // a read met the stream's end or failed
};
