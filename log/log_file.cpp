// Block reading of the log and cutting it into line pieces.
#include "log/log_file.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;

// Moves the unread tail to the front of the block and reads more behind it.
// Returns false after a read error.
bool refill(LogFile& log) {
  const std::size_t kept = log.end - log.begin;
  std::memmove(log.block.get(), log.block.get() + log.begin, kept);
  log.begin = 0;
  log.end = kept;
  const std::size_t wanted = kBlockSize - kept;
  const std::size_t got = std::fread(log.block.get() + kept, 1, wanted, log.file);
  log.end += got;
  if (got < wanted) {
    if (std::ferror(log.file)) {
      log.failed = true;
      log.error_number = errno;
      return false;
    }
    log.drained = true;
  }
  return true;
}

}  // namespace

LogFile::~LogFile() { close_log(*this); }

std::unique_ptr<LogFile> open_log_file(const char* name) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return nullptr;
  return log_file_from_stream(file);
}

std::unique_ptr<LogFile> log_file_from_stream(std::FILE* file) {
  auto log = std::make_unique<LogFile>();
  log->file = file;
  log->block = std::make_unique<char[]>(kBlockSize);
  return log;
}

PieceStatus read_piece(LogFile& log, std::string_view& piece) {
  for (;;) {
    if (log.failed) return PieceStatus::kError;
    if (log.at_end) return PieceStatus::kEnd;

    const char* start = log.block.get() + log.begin;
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
  return std::string_view(log.block.get() + log.begin,
                          available < kPieceMax ? available : kPieceMax);
}

void take_buffered(LogFile& log, std::size_t size) { log.begin += size; }

void close_log(LogFile& log) {
  if (log.file != nullptr) std::fclose(log.file);
  log.file = nullptr;
}
