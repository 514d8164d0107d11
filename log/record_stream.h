// RecordStream: the records of the log's tagged lines, in the log's order,
// a run of lines whose stamps alone count folded into the record of its
// last (see line_record.h). The chunks come from a ChunkSource (a regular
// file's by index, a stream's in order); a pool of threads splits them into
// records side by side, and a bounded ring of chunks in flight hands the
// records to the consumer in order.
//
// Design:
// - Threads. The consumer is the thread that calls next(); the pool's threads
//   (none when one thread is asked for, or the file is too small to be
//   worth more; fewer when memory or the system gives fewer, each with a
//   small stack and a buffer had before it starts) read and split chunks.
//   Without a pool the consumer reads and splits each chunk itself when its
//   records are wanted.
// - Ownership. Chunk i goes into ring slot i % ring size. A thread claims
//   chunk next_claim_ once it is fewer than a ring ahead of the chunks given
//   back (consumed_); it takes the slot's record buffer with it, reads and
//   splits the chunk without the ring's lock, and hands the records back into
//   the slot (ready). The consumer then owns the records until it asks for
//   the next batch, when it gives the buffer back to the slot. A chunk of
//   more than kMostRecords records goes in parts: its thread waits
//   (part_taken_) until the consumer has given back each part's buffer.
// - Locks, in this order: a stream's turn (the ChunkSource's own lock), then
//   mutex_. mutex_ guards the ring, the claims, last_chunk_ and stop_ (the
//   members marked GUARDED_BY, which clang's thread-safety analysis checks;
//   the functions that expect it held say REQUIRES). A thread of a
//   stream takes the turn before it claims a chunk and gives it up once the
//   chunk's bytes are read, before it splits them; no thread takes the turn
//   while holding mutex_.
// - Unguarded: the consumer's side belongs to the consumer alone; the
//   threads' buffers, the condition variables of the parts and the list of
//   threads are made before the threads start and stay so until they are
//   joined (a thread takes its buffer by buffers_taken_, under mutex_).
// - Condition variables, all with mutex_: chunk_ready_ (the consumer waits for
//   its next slot), slot_free_ (threads wait for room, or for the end or the
//   stop), part_taken_, one for each ring slot (the thread of the slot's
//   chunk waits for its part to be taken, and is the one woken).
// - Order. The consumer takes slots in chunk order, each chunk's parts in
//   turn, so records come in the log's order; a stream's chunks are read in
//   the order they are claimed, each claimed and read in one turn.
// - End. The log ends with the first chunk whose read met the end of the
//   file or failed (last_chunk_): no later chunk is claimed or read out.
// - Stop. The destructor sets stop_, wakes every waiting thread and joins
//   them all, whatever the consumer took.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "log/chunk_cursor.h"
#include "log/chunk_source.h"
#include "log/decoder.h"
#include "log/line_record.h"
#include "log/log_file.h"
#include "log/stream_source.h"
#include "platform/io_error.h"
#include "platform/mutex.h"
#include "platform/thread.h"
#include "platform/thread_annotations.h"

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
  GzipLibrary gzip = GzipLibrary::kIsal;
  // A compressed log is decoded on a thread of its own, ahead of the
  // splitting; false decodes it on the threads that split it, as they need
  // its bytes.
  bool decoding_thread = true;
};

// The most threads the pool runs, which keeps the memory of their buffers
// and of the chunks in flight bounded.
inline constexpr unsigned kMostThreads = 16;

// The most records handed over at once: a chunk with more, such as one that
// holds a long line of tagged pieces, is handed over in parts.
inline constexpr std::size_t kMostRecords = 4096;

class RecordStream {
 public:
  RecordStream(std::unique_ptr<LogFile> file, ReadOptions options);
  // A log that can only be read in order and is no file, such as a log
  // decompressed as it is read: split as a pipe is. name is the log's, as
  // the user gave it.
  RecordStream(std::unique_ptr<StreamSource> stream, ReadOptions options, std::string name);
  // Stops the pool after the chunks it is splitting.
  ~RecordStream();
  RecordStream(const RecordStream&) = delete;
  RecordStream& operator=(const RecordStream&) = delete;

  // The next record, or nullptr at the end of the log and after a read
  // error, on every call from then on. Valid until the next call.
  const LineRecord* next() {
    if (next_ != end_) return next_++;
    return next_from_chunk();
  }

  // The next record without taking it, as next() will give it, or nullptr at
  // the end of the log and after a read error. Valid until the next call.
  const LineRecord* peek() {
    const LineRecord* record = next();
    if (record != nullptr) --next_;
    return record;
  }

  // True once next() met the end of the log.
  bool reached_end() const { return state_ == State::kEnded; }
  // True once next() met a read error; error() is that error, with the
  // log's name: a failed read of the file, damaged compressed data
  // (EBADMSG) or memory that cannot be had (ENOMEM).
  bool read_failed() const { return state_ == State::kFailed; }
  const IoResult& error() const { return error_; }
  // The log's name, as the user gave it ("-" for standard input).
  const std::string& name() const { return name_; }

  // The batches of records handed to the consumer so far: a chunk's records,
  // or a part of them of at most kMostRecords.
  std::uint64_t handovers() const { return handovers_; }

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
    IoResult error;  // with end kFailed: the read that failed, not yet named
    bool part = false;   // more records of the chunk follow
    bool ready = false;  // the records are the consumer's to take
  };

  // A thread's own buffer for the bytes it reads.
  using Buffer = std::unique_ptr<char[]>;

  const LineRecord* next_from_chunk();
  // Makes the next chunk, or the next part of the current one, current,
  // once it has been split.
  void take_next_chunk() EXCLUDES(mutex_);
  // Gives the current records' slot back to the pool.
  void give_back_current() REQUIRES(mutex_);
  // Without a pool: splits the next part of the current chunk.
  void split_next_part();
  // How the chunk cut by cursor ended.
  void end_chunk(const ChunkCursor& cursor, Chunk& chunk) const;
  // Puts the records of chunk number index, or a part of them, in its slot.
  // For a part, waits until the consumer gives the buffer back; false when the
  // pool stops meanwhile.
  bool hand_over(std::uint64_t index, Chunk& chunk, bool part) EXCLUDES(mutex_);
  Buffer new_buffer() const;
  void start_pool(unsigned threads) EXCLUDES(mutex_);
  // True when a thread may claim the next chunk, or must stop.
  bool may_claim() const REQUIRES(mutex_) {
    return stop_ || next_claim_ > last_chunk_ || next_claim_ < consumed_ + ring_.size();
  }
  static void* run_worker(void* stream);
  void work() EXCLUDES(mutex_);
  // Splits chunks until the pool stops or the log ends, into the buffers had
  // before the threads started: it allocates nothing.
  void work_with(char* buffer) EXCLUDES(mutex_);

  void set_up(ReadOptions options);
  // Ends the stream with the read error, given the log's name: the one place
  // a read error of the log is named.
  void end_failed(IoError error);

  std::string name_;  // the log's, as the user gave it
  ChunkSource source_;
  std::size_t records_reserved_;  // the room for records each slot starts with

  // The consumer's side.
  const LineRecord* next_ = nullptr;
  const LineRecord* end_ = nullptr;
  Chunk current_;
  bool have_current_ = false;
  std::uint64_t current_index_ = 0;
  State state_ = State::kReading;
  IoResult error_;
  std::uint64_t handovers_ = 0;
  Buffer own_buffer_;  // for splitting without a pool
  std::optional<ChunkCursor> own_cursor_;  // the chunk being split without a pool

  // The pool's side, under mutex_.
  Mutex mutex_;
  // One for each thread, had before it starts.
  std::vector<Buffer> thread_buffers_;
  std::size_t buffers_taken_ GUARDED_BY(mutex_) = 0;
  // Started and joined by the consumer's thread alone.
  std::vector<Thread> threads_;
  ConditionVariable chunk_ready_;
  ConditionVariable slot_free_;
  std::vector<Chunk> ring_ GUARDED_BY(mutex_);
  // One for each slot of the ring, made before the threads start.
  std::vector<ConditionVariable> part_taken_;
  std::uint64_t next_claim_ GUARDED_BY(mutex_) = 0;  // the next chunk a thread takes
  // Chunks handed to the consumer and given back.
  std::uint64_t consumed_ GUARDED_BY(mutex_) = 0;
  // The chunk that ends the log, once known.
  std::uint64_t last_chunk_ GUARDED_BY(mutex_) = UINT64_MAX;
  bool stop_ GUARDED_BY(mutex_) = false;
};
