// Opening the log and taking its first tagged line.
#include "log/open_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "common/output_file.h"
#include "log/compression.h"
#include "log/decompressed_stream.h"

namespace {

// The most threads that split a decompressed log: one thread decodes it, at
// a pace that two threads split with ease; more would only wait their turn
// for its bytes.
constexpr unsigned kMostThreadsBehindDecoder = 2;

// The log's lines: a log whose first bytes are the magic of a format this
// build reads is decompressed as it is read, and split as a pipe is.
std::unique_ptr<LineStream> lines_of(std::unique_ptr<LogFile> file, ReadOptions options) {
  char front[kMagicMax];
  const ReadResult peeked = file->peek_front(front, sizeof front);
  const Compression format = compression_of(std::string_view(front, peeked.got));
  if (format == Compression::kNone) return std::make_unique<LineStream>(std::move(file), options);
  if (options.threads > kMostThreadsBehindDecoder) options.threads = kMostThreadsBehindDecoder;
  // A stream's chunk is one read into a buffer of twice its size: a chunk
  // asked for to hold a whole file (tests ask for 1 GiB) is kept to the
  // usual size, which gives the same records.
  const std::size_t usual_chunk = ReadOptions{}.chunk_size;
  if (options.chunk_size > usual_chunk) options.chunk_size = usual_chunk;
  return std::make_unique<LineStream>(
      std::make_unique<DecompressedStream>(std::move(file), format, options.gzip), options);
}

}  // namespace

OpenedLog open_log(const char* name, ReadOptions options, ReadFault fault) {
  OpenedLog log;
  std::unique_ptr<LogFile> file = LogFile::open(name, fault);
  if (file == nullptr) {
    print_file_error("opening", name, errno);
    return log;
  }
  log.lines = lines_of(std::move(file), options);
  if (const LineRecord* first = log.lines->next()) {
    log.first_stamp = first->stamp;
  } else if (log.lines->read_failed()) {
    print_read_error(*log.lines);
  }
  return log;
}

void print_read_error(const LineStream& lines) { print_read_failure(lines.error_number()); }

void print_read_failure(int error_number) {
  // The system's text is followed by a line end of its own.
  std::printf("fgets error (%d): %s\n\n", error_number, std::strerror(error_number));
}
