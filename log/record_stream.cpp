// The pool of threads that splits the log's chunks into records, and the ring
// that hands the records to the consumer in the log's order.
#include "log/record_stream.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <new>
#include <optional>
#include <utility>

#include "log/chunk_cursor.h"
#include "log/chunk_split.h"

namespace {

// Chunks in flight for each thread of the pool.
constexpr std::size_t kChunksPerThread = 2;

// A pool thread's stack, far below the 8 MiB a thread gets by default, so
// that many threads fit in a small address space. Its deepest call, from
// work() through the split of a line, runs within 16 KiB, the least a
// thread may have; the sanitizers' frames take several times more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PAV_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PAV_SANITIZED 1
#endif
#endif
#ifdef PAV_SANITIZED
constexpr std::size_t kThreadStackSize = 1024 * 1024;
#undef PAV_SANITIZED
#else
constexpr std::size_t kThreadStackSize = 128 * 1024;
#endif

}  // namespace

RecordStream::RecordStream(std::unique_ptr<LogFile> file, ReadOptions options)
    : name_(file->name()), source_(std::move(file), options.chunk_size, options.block_size) {
  set_up(options);
}

RecordStream::RecordStream(std::unique_ptr<StreamSource> stream, ReadOptions options,
                           std::string name)
    : name_(std::move(name)), source_(std::move(stream), options.chunk_size) {
  set_up(options);
}

void RecordStream::set_up(ReadOptions options) {
  unsigned threads = options.threads < kMostThreads ? options.threads : kMostThreads;
  if (source_.by_index()) {
    // A thread for every so many of the file's chunks at most.
    const std::uint64_t each = options.chunks_per_thread > 0 ? options.chunks_per_thread : 1;
    const std::uint64_t worth = (source_.chunks_at_open() + each - 1) / each;
    if (threads > worth) threads = static_cast<unsigned>(worth);
  }
  // Room for the records a chunk's bytes may hold, up to a part's; a record
  // takes a line of at least a dozen bytes or more.
  records_reserved_ = std::min(kMostRecords, source_.most_chunk_bytes() / 12 + 16);
  try {
    if (threads > 1) start_pool(threads);
    if (threads_.empty()) {
      // A buffer had for a thread that did not start serves the consumer.
      own_buffer_ = thread_buffers_.empty() ? new_buffer() : std::move(thread_buffers_.front());
      thread_buffers_.clear();
      current_.records.reserve(records_reserved_);
    }
  } catch (const std::bad_alloc&) {
    fail(ENOMEM);
  }
}

void RecordStream::fail(int error_number) {
  end_failed(IoError{IoOperation::kRead, {}, error_number});
}

void RecordStream::end_failed(IoError error) {
  state_ = State::kFailed;
  error_ = std::move(error);
  try {
    error_->name = name_;
  } catch (const std::bad_alloc&) {
    // Unnamed, then: the error's number is what is told of it.
  }
  next_ = end_ = nullptr;
}

RecordStream::~RecordStream() {
  {
    MutexLock lock(mutex_);
    stop_ = true;
  }
  slot_free_.notify_all();
  for (ConditionVariable& taken : part_taken_) taken.notify_all();
  for (Thread& thread : threads_) thread.join();
}

RecordStream::Buffer RecordStream::new_buffer() const {
  return std::make_unique_for_overwrite<char[]>(source_.buffer_size());
}

// Every thread's buffer and the ring are had before a thread starts. With
// memory for fewer buffers, or fewer threads from the system, fewer threads
// split the chunks; with none, the consumer splits each chunk itself.
void RecordStream::start_pool(unsigned threads) {
  try {
    thread_buffers_.reserve(threads);
    while (thread_buffers_.size() < threads) thread_buffers_.push_back(new_buffer());
  } catch (const std::bad_alloc&) {
    if (thread_buffers_.empty()) return;
  }
  {
    // Made before the threads start; they use it under the lock.
    MutexLock lock(mutex_);
    try {
      ring_.resize(thread_buffers_.size() * kChunksPerThread);
      for (Chunk& slot : ring_) slot.records.reserve(records_reserved_);
      part_taken_ = std::vector<ConditionVariable>(ring_.size());
      threads_.reserve(thread_buffers_.size());
    } catch (const std::bad_alloc&) {
      ring_ = {};
      part_taken_.clear();
      return;
    }
  }
  for (std::size_t i = 0; i < thread_buffers_.size(); ++i) {
    Thread thread;
    if (!thread.start(&RecordStream::run_worker, this, kThreadStackSize)) break;
    threads_.push_back(std::move(thread));
  }
  if (threads_.empty()) {
    MutexLock lock(mutex_);
    ring_ = {};
    part_taken_.clear();
  }
}

void* RecordStream::run_worker(void* stream) {
  static_cast<RecordStream*>(stream)->work();
  return nullptr;
}

void RecordStream::work() {
  char* buffer = nullptr;
  {
    MutexLock lock(mutex_);
    buffer = thread_buffers_[buffers_taken_++].get();
  }
  work_with(buffer);
}

void RecordStream::work_with(char* buffer) {
  for (;;) {
    // A stream's chunks are claimed and read in order, one thread at a time.
    ChunkSource::Turn turn = source_.take_turn();
    if (source_.ended(turn)) return;
    std::uint64_t index = 0;
    Chunk chunk;
    {
      MutexLock lock(mutex_);
      while (!may_claim()) slot_free_.wait(mutex_);
      if (stop_ || next_claim_ > last_chunk_) return;
      index = next_claim_++;
      // The slot's buffer goes with the request and comes back with its records.
      chunk.records = std::move(ring_[index % ring_.size()].records);
    }
    chunk.records.clear();
    // A part holds what its slot's buffer has room for, so the split never
    // allocates on a pool thread: memory is had before the threads start.
    const std::size_t room = std::min(chunk.records.capacity(), kMostRecords);
    assert(room > 0);
    OpenedChunk opened = source_.open(index, buffer, std::move(turn));
    if (opened.cursor) {
      // A chunk with more records than a part holds is handed over part by part.
      while (!split_chunk(*opened.cursor, chunk.records, room)) {
        if (!hand_over(index, chunk, true)) return;
      }
      end_chunk(*opened.cursor, chunk);
    } else {
      chunk.end = ChunkEnd::kFailed;
      chunk.error = std::move(opened.error);
    }
    hand_over(index, chunk, false);
  }
}

bool RecordStream::hand_over(std::uint64_t index, Chunk& chunk, bool part) {
  bool wanted = false;
  bool last = false;
  MutexLock lock(mutex_);
  last = !part && chunk.end != ChunkEnd::kMore && index < last_chunk_;
  if (last) last_chunk_ = index;
  Chunk& slot = ring_[index % ring_.size()];
  assert(!slot.ready);
  slot.records = std::move(chunk.records);
  slot.end = chunk.end;
  slot.error = std::move(chunk.error);
  slot.part = part;
  slot.ready = true;
  wanted = index == consumed_;
  // The consumer waits for the chunk after those it gave back, and only for it.
  if (wanted) chunk_ready_.notify_one();
  // No chunk behind the one that ends the log is taken.
  if (last) slot_free_.notify_all();
  if (!part) return true;
  // The consumer gives the part's buffer back once it has taken its records.
  while (!stop_ && slot.ready) part_taken_[index % ring_.size()].wait(mutex_);
  if (stop_) return false;
  chunk.records = std::move(slot.records);
  chunk.records.clear();
  return true;
}

void RecordStream::end_chunk(const ChunkCursor& cursor, Chunk& chunk) const {
  if (cursor.failed()) {
    chunk.end = ChunkEnd::kFailed;
    chunk.error = cursor.error();
  } else {
    chunk.end = cursor.reached_log_end() ? ChunkEnd::kLogEnd : ChunkEnd::kMore;
  }
}

void RecordStream::give_back_current() {
  Chunk& slot = ring_[consumed_ % ring_.size()];
  slot.records = std::move(current_.records);
  slot.ready = false;
  if (current_.part) {
    // The thread splitting the chunk, alone, goes on with the next part.
    part_taken_[consumed_ % ring_.size()].notify_one();
  } else {
    ++consumed_;
    // One more chunk may be taken.
    slot_free_.notify_one();
  }
}

void RecordStream::split_next_part() {
  current_.records.clear();
  if (!own_cursor_) {
    OpenedChunk opened = source_.open(current_index_, own_buffer_.get(), source_.take_turn());
    if (!opened.cursor) {
      current_.end = ChunkEnd::kFailed;
      current_.error = std::move(opened.error);
      current_.part = false;
      return;
    }
    own_cursor_ = std::move(opened.cursor);
  }
  current_.part = !split_chunk(*own_cursor_, current_.records, kMostRecords);
  if (current_.part) return;
  end_chunk(*own_cursor_, current_);
  own_cursor_.reset();
  ++current_index_;
}

void RecordStream::take_next_chunk() {
  if (threads_.empty()) {
    split_next_part();
  } else {
    MutexLock lock(mutex_);
    if (have_current_) give_back_current();
    Chunk& slot = ring_[consumed_ % ring_.size()];
    while (!slot.ready) chunk_ready_.wait(mutex_);
    current_.records = std::move(slot.records);
    current_.end = slot.end;
    current_.error = std::move(slot.error);
    current_.part = slot.part;
  }
  have_current_ = true;
  ++handovers_;
  next_ = current_.records.data();
  end_ = next_ + current_.records.size();
}

const LineRecord* RecordStream::next_from_chunk() {
  for (;;) {
    if (state_ != State::kReading) return nullptr;
    if (have_current_ && !current_.part && current_.end != ChunkEnd::kMore) {
      if (current_.end == ChunkEnd::kFailed) {
        assert(current_.error);
        end_failed(std::move(*current_.error));
      } else {
        state_ = State::kEnded;
        next_ = end_ = nullptr;
      }
      return nullptr;
    }
    try {
      take_next_chunk();
    } catch (const std::bad_alloc&) {
      fail(ENOMEM);
      return nullptr;
    }
    if (next_ != end_) return next_++;
  }
}
