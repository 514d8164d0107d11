// The pool of threads that reads and splits the log's chunks, and the ring
// that hands their records to the consumer in the log's order.
#include "log/record_stream.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "log/chunk_cursor.h"
#include "log/chunk_split.h"

namespace {

// Read with each chunk of a regular file, beyond its nominal end, so that its
// last line, which runs past that end, usually needs no second read.
constexpr std::size_t kLookahead = 4096;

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
    : file_(std::move(file)),
      chunk_size_(options.chunk_size),
      block_size_(options.block_size != 0 ? options.block_size
                                          : options.chunk_size + kLookahead) {
  if (!file_->seekable()) stream_ = file_.get();
  set_up(options);
}

RecordStream::RecordStream(std::unique_ptr<StreamSource> stream, ReadOptions options)
    : own_stream_(std::move(stream)),
      stream_(own_stream_.get()),
      chunk_size_(options.chunk_size),
      block_size_(options.block_size != 0 ? options.block_size
                                          : options.chunk_size + kLookahead) {
  set_up(options);
}

void RecordStream::set_up(ReadOptions options) {
  assert(chunk_size_ > 0);
  unsigned threads = options.threads < kMostThreads ? options.threads : kMostThreads;
  std::size_t chunk_bytes = chunk_size_;
  if (seekable()) {
    // A thread for every so many of the file's chunks at most.
    const auto size = static_cast<std::uint64_t>(file_->size_at_open());
    const std::uint64_t chunk_count = size == 0 ? 1 : (size + chunk_size_ - 1) / chunk_size_;
    const std::uint64_t each = options.chunks_per_thread > 0 ? options.chunks_per_thread : 1;
    const std::uint64_t worth = (chunk_count + each - 1) / each;
    if (threads > worth) threads = static_cast<unsigned>(worth);
    // A small log is read in blocks of about its size, in buffers to match.
    if (size < chunk_bytes) chunk_bytes = static_cast<std::size_t>(size);
    if (chunk_bytes + kLookahead < block_size_) block_size_ = chunk_bytes + kLookahead;
  }
  // Room for the records a chunk's bytes may hold, up to a part's; a record
  // takes a line of at least a dozen bytes or more.
  records_reserved_ = std::min(kMostRecords, chunk_bytes / 12 + 16);
  try {
    if (!seekable()) {
      carry_ = std::make_unique_for_overwrite<char[]>(chunk_size_ > kPieceMax ? chunk_size_
                                                                              : kPieceMax);
    }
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
  state_ = State::kFailed;
  error_number_ = error_number;
  next_ = end_ = nullptr;
}

RecordStream::~RecordStream() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  slot_free_.notify_all();
  part_taken_.notify_all();
  for (PoolThread& thread : threads_) thread.join();
}

RecordStream::Buffer RecordStream::new_buffer() const {
  // A stream's chunk is the bytes kept from the chunk before it, fewer than
  // a chunk or a piece, and one chunk's read.
  const std::size_t size =
      seekable() ? kPieceMax + block_size_
                        : chunk_size_ + (chunk_size_ > kPieceMax ? chunk_size_ : kPieceMax);
  return std::make_unique_for_overwrite<char[]>(size);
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
  try {
    ring_.resize(thread_buffers_.size() * kChunksPerThread);
    for (Chunk& slot : ring_) slot.records.reserve(records_reserved_);
    threads_.reserve(thread_buffers_.size());
  } catch (const std::bad_alloc&) {
    ring_ = {};
    return;
  }
  for (std::size_t i = 0; i < thread_buffers_.size(); ++i) {
    PoolThread thread;
    if (!thread.start(&RecordStream::run_worker, this, kThreadStackSize)) break;
    threads_.push_back(std::move(thread));
  }
  if (threads_.empty()) ring_ = {};
}

void* RecordStream::run_worker(void* stream) {
  static_cast<RecordStream*>(stream)->work();
  return nullptr;
}

void RecordStream::work() {
  char* buffer = nullptr;
  {
    std::lock_guard lock(mutex_);
    buffer = thread_buffers_[buffers_taken_++].get();
  }
  work_with(buffer);
}

void RecordStream::work_with(char* buffer) {
  for (;;) {
    // A stream's chunks are taken and read in order, one thread at a time.
    std::unique_lock order(stream_mutex_, std::defer_lock);
    if (!seekable()) {
      order.lock();
      if (stream_ended_) return;
    }
    std::uint64_t index = 0;
    Chunk chunk;
    {
      std::unique_lock lock(mutex_);
      const auto may_take = [&] {
        return stop_ || next_claim_ > last_chunk_ || next_claim_ < consumed_ + ring_.size();
      };
      slot_free_.wait(lock, may_take);
      if (stop_ || next_claim_ > last_chunk_) return;
      index = next_claim_++;
      // The slot's buffer goes with the request and comes back with its records.
      chunk.records = std::move(ring_[index % ring_.size()].records);
    }
    chunk.records.clear();
    try {
      std::optional<ChunkCursor> cursor = open_chunk(index, chunk, buffer, order);
      if (cursor) {
        // A chunk with more records than a part holds is handed over part by part.
        while (!split_chunk(*cursor, chunk.records, kMostRecords)) {
          if (!hand_over(index, chunk, true)) return;
        }
        end_chunk(*cursor, chunk);
      }
    } catch (const std::bad_alloc&) {
      if (order.owns_lock()) {
        stream_ended_ = true;  // no later chunk of the stream can follow
        order.unlock();
      }
      chunk.end = ChunkEnd::kFailed;
      chunk.error_number = ENOMEM;
    }
    hand_over(index, chunk, false);
  }
}

bool RecordStream::hand_over(std::uint64_t index, Chunk& chunk, bool part) {
  bool wanted = false;
  bool last = false;
  std::unique_lock lock(mutex_);
  last = !part && chunk.end != ChunkEnd::kMore && index < last_chunk_;
  if (last) last_chunk_ = index;
  Chunk& slot = ring_[index % ring_.size()];
  assert(!slot.ready);
  slot.records = std::move(chunk.records);
  slot.end = chunk.end;
  slot.error_number = chunk.error_number;
  slot.part = part;
  slot.ready = true;
  wanted = index == consumed_;
  // The consumer waits for the chunk after those it gave back, and only for it.
  if (wanted) chunk_ready_.notify_one();
  // No chunk behind the one that ends the log is taken.
  if (last) slot_free_.notify_all();
  if (!part) return true;
  // The consumer gives the part's buffer back once it has taken its records.
  part_taken_.wait(lock, [&] { return stop_ || !slot.ready; });
  if (stop_) return false;
  chunk.records = std::move(slot.records);
  chunk.records.clear();
  return true;
}

std::optional<ChunkCursor> RecordStream::open_chunk(std::uint64_t index, Chunk& chunk, char* buffer,
                                                  std::unique_lock<std::mutex>& order) {
  if (!seekable()) return read_stream_chunk(chunk, buffer, order);
  const std::int64_t size = static_cast<std::int64_t>(chunk_size_);
  const std::int64_t start = static_cast<std::int64_t>(index) * size;
  // Every chunk is bounded alike: the log ends with the first chunk whose
  // read meets the end of the file, on the pool and without it, even when
  // the file grew since it was opened or ends right at a chunk's end.
  return ChunkCursor(*file_, start, start + size, buffer, block_size_);
}

void RecordStream::end_chunk(const ChunkCursor& cursor, Chunk& chunk) const {
  if (cursor.failed()) {
    chunk.end = ChunkEnd::kFailed;
    chunk.error_number = cursor.error_number();
  } else {
    chunk.end = cursor.reached_log_end() ? ChunkEnd::kLogEnd : ChunkEnd::kMore;
  }
}

std::optional<ChunkCursor> RecordStream::read_stream_chunk(Chunk& chunk, char* buffer,
                                                         std::unique_lock<std::mutex>& order) {
  std::memcpy(buffer, carry_.get(), carry_size_);
  const ReadResult read = stream_->read_next(buffer + carry_size_, chunk_size_);
  const std::size_t size = carry_size_ + read.got;
  std::size_t cut = size;
  if (read.failed || read.at_end) {
    stream_ended_ = true;
    carry_size_ = 0;
  } else {
    // The chunk ends behind its last line feed; without one it holds pieces
    // of 255 bytes from its start, which is a piece's start.
    const std::size_t line_feed = std::string_view(buffer, size).rfind('\n');
    cut = line_feed != std::string_view::npos ? line_feed + 1 : size - size % kPieceMax;
    carry_size_ = size - cut;
    // The kept bytes hold no line feed, so they are fewer than a chunk
    // (behind a line feed of this read) or than a piece.
    assert(carry_size_ < chunk_size_ || carry_size_ < kPieceMax);
    std::memcpy(carry_.get(), buffer + cut, carry_size_);
  }
  if (order.owns_lock()) order.unlock();
  if (read.failed) {
    chunk.end = ChunkEnd::kFailed;
    chunk.error_number = read.error_number;
    return std::nullopt;
  }
  return ChunkCursor(std::string_view(buffer, cut), read.at_end);
}

void RecordStream::give_back_current() {
  Chunk& slot = ring_[consumed_ % ring_.size()];
  slot.records = std::move(current_.records);
  slot.ready = false;
  if (current_.part) {
    // The thread splitting the chunk goes on with the next part.
    part_taken_.notify_all();
  } else {
    ++consumed_;
    // One more chunk may be taken.
    slot_free_.notify_one();
  }
}

void RecordStream::split_next_part() {
  current_.records.clear();
  if (!own_cursor_) {
    std::unique_lock order(stream_mutex_);
    own_cursor_ = open_chunk(current_index_, current_, own_buffer_.get(), order);
    if (!own_cursor_) {
      current_.part = false;
      return;
    }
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
    std::unique_lock lock(mutex_);
    if (have_current_) give_back_current();
    Chunk& slot = ring_[consumed_ % ring_.size()];
    chunk_ready_.wait(lock, [&] { return slot.ready; });
    current_.records = std::move(slot.records);
    current_.end = slot.end;
    current_.error_number = slot.error_number;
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
      state_ = current_.end == ChunkEnd::kFailed ? State::kFailed : State::kEnded;
      error_number_ = current_.error_number;
      next_ = end_ = nullptr;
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
