// Block reading of the log and cutting it into line pieces. From the second
// block on, a helper thread reads the next block while the current one is
// cut, so that copying the file's bytes out of the system and splitting its
// lines overlap.
#include "log/log_file.h"

#include <sys/types.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

// A log may be larger than 2 GiB, on a 32-bit system too: the build asks for
// 64-bit file offsets.
static_assert(sizeof(off_t) == 8, "off_t must hold 64 bits: build with _FILE_OFFSET_BITS=64");

namespace {

constexpr std::size_t kBlockSize = 384 * 1024;

// A buffer keeps kPieceMax bytes in front of its block, where the unread tail
// of the block before it goes, so a piece never straddles two buffers.
constexpr std::size_t kBufferSize = kPieceMax + kBlockSize;

// What one block read gave.
struct ReadResult {
  std::size_t got = 0;
  bool drained = false;  // fewer bytes than asked for: the end, or an error
  bool failed = false;
  int error_number = 0;
};

}  // namespace

struct ReadAhead {
  std::unique_ptr<char[]> buffers[2] = {std::make_unique_for_overwrite<char[]>(kBufferSize),
                                        std::make_unique_for_overwrite<char[]>(kBufferSize)};
  int current = 0;  // the buffer being cut; the helper fills the other one

  std::thread helper;  // not joinable before it starts, or when it could not
  bool helper_tried = false;
  std::mutex mutex;
  std::condition_variable changed;
  bool wanted = false;  // the other buffer is to be filled
  bool ready = false;   // the other buffer holds its block
  bool stop = false;    // the helper is to end
  ReadResult next;      // what the read of the other buffer's block gave
};

namespace {

char* block_of(ReadAhead& ahead, int buffer) { return ahead.buffers[buffer].get() + kPieceMax; }

// The block of the buffer not being cut, where the next block goes.
char* spare_block(ReadAhead& ahead) { return block_of(ahead, 1 - ahead.current); }

// Reads the next block of the file into block.
ReadResult read_block(char* block, std::FILE* file) {
  ReadResult result;
  result.got = std::fread(block, 1, kBlockSize, file);
  result.drained = result.got < kBlockSize;
  if (result.drained && std::ferror(file)) {
    result.failed = true;
    result.error_number = errno;
  }
  return result;
}

// The helper's loop: fills the buffer not being cut each time it is wanted,
// until the file has given all its bytes or a read failed.
void read_blocks(ReadAhead& ahead, std::FILE* file) {
  std::unique_lock lock(ahead.mutex);
  for (;;) {
    ahead.changed.wait(lock, [&] { return ahead.wanted || ahead.stop; });
    if (ahead.stop) return;
    // The buffer is the helper's alone until it says the block is ready.
    char* block = spare_block(ahead);
    lock.unlock();
    const ReadResult result = read_block(block, file);
    lock.lock();
    ahead.next = result;
    ahead.wanted = false;
    ahead.ready = true;
    ahead.changed.notify_all();
    if (result.drained) return;
  }
}

// Starts the helper on the next block. Should the system not start a thread,
// the blocks are read when they are needed, with the same result.
void start_helper(ReadAhead& ahead, std::FILE* file) {
  ahead.helper_tried = true;
  ahead.wanted = true;
  try {
    ahead.helper = std::thread(read_blocks, std::ref(ahead), file);
  } catch (const std::system_error&) {
    ahead.wanted = false;
  }
}

// Sets the read of the block after the current one going. The helper starts
// at the second block, so that a log of one block is read without a thread.
void want_next_block(ReadAhead& ahead, std::FILE* file) {
  if (!ahead.helper.joinable()) {
    if (!ahead.helper_tried) start_helper(ahead, file);
    return;
  }
  std::lock_guard lock(ahead.mutex);
  ahead.wanted = true;
  ahead.changed.notify_all();
}

// The next block's read: waited for from the helper, or done here.
ReadResult next_block(ReadAhead& ahead, std::FILE* file) {
  if (!ahead.helper.joinable()) return read_block(spare_block(ahead), file);
  std::unique_lock lock(ahead.mutex);
  ahead.changed.wait(lock, [&] { return ahead.ready; });
  ahead.ready = false;
  return ahead.next;
}

// Makes the next block current, with the unread tail of the current block
// moved in front of it: that tail is shorter than a piece, since a whole
// piece would have been cut from it. Returns false after a read error.
bool refill(LogFile& log) {
  ReadAhead& ahead = *log.ahead;
  const ReadResult result = next_block(ahead, log.file);
  const std::size_t kept = log.end - log.begin;
  char* front = spare_block(ahead) - kept;
  std::memcpy(front, log.block + log.begin, kept);
  ahead.current = 1 - ahead.current;
  log.block = front;
  log.begin = 0;
  log.end = kept + result.got;
  if (result.failed) {
    log.failed = true;
    log.error_number = result.error_number;
    return false;
  }
  log.drained = result.drained;
  if (!log.drained) want_next_block(ahead, log.file);
  return true;
}

// Ends the helper, after the read it may have under way.
void stop_helper(ReadAhead& ahead) {
  if (!ahead.helper.joinable()) return;
  {
    std::lock_guard lock(ahead.mutex);
    ahead.stop = true;
    ahead.changed.notify_all();
  }
  ahead.helper.join();
}

}  // namespace

LogFile::LogFile() = default;

LogFile::~LogFile() { close_log(*this); }

std::unique_ptr<LogFile> open_log_file(const char* name) {
  // "-" is standard input, opened as /dev/stdin is; "./-" names a file "-".
  const bool standard_input = std::strcmp(name, "-") == 0;
  std::FILE* file = std::fopen(standard_input ? "/dev/stdin" : name, "rb");
  if (file == nullptr) return nullptr;
  return log_file_from_stream(file);
}

std::unique_ptr<LogFile> log_file_from_stream(std::FILE* file) {
  auto log = std::make_unique<LogFile>();
  log->file = file;
  log->ahead = std::make_unique<ReadAhead>();
  log->block = block_of(*log->ahead, 0);
  return log;
}

PieceStatus read_piece(LogFile& log, std::string_view& piece) {
  for (;;) {
    if (log.failed) return PieceStatus::kError;
    if (log.at_end) return PieceStatus::kEnd;

    const char* start = log.block + log.begin;
    const std::size_t available = log.end - log.begin;
    const std::size_t limit = available < kPieceMax ? available : kPieceMax;
    const void* line_feed = std::memchr(start, '\n', limit);
    if (line_feed != nullptr || available >= kPieceMax) {
      const std::size_t size =
          line_feed != nullptr ? static_cast<const char*>(line_feed) - start + 1 : kPieceMax;
      piece = std::string_view(start, size);
      log.begin += size;
      return PieceStatus::kPiece;
    }
    if (log.drained) {
      // The read ran into the end of the file before it could stop.
      log.begin = log.end;
      log.at_end = true;
      return PieceStatus::kEnd;
    }
    if (!refill(log)) return PieceStatus::kError;
  }
}

std::string_view buffered_bytes(const LogFile& log) {
  if (log.failed || log.at_end) return {};
  const std::size_t available = log.end - log.begin;
  return std::string_view(log.block + log.begin, available < kPieceMax ? available : kPieceMax);
}

void take_buffered(LogFile& log, std::size_t size) { log.begin += size; }

void close_log(LogFile& log) {
  if (log.ahead != nullptr) stop_helper(*log.ahead);
  if (log.file != nullptr) std::fclose(log.file);
  log.file = nullptr;
}
