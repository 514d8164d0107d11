// Opening the log and taking its first tagged line.
#include "log/open_log.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include "log/compression.h"
#include "log/decompressed_stream.h"
#include "log/file_window.h"

namespace {

// A log whose first read failed: every read fails the same way, as the C
// library's sticky error flag has it.
class FailedRead final : public StreamSource {
 public:
  explicit FailedRead(IoError error) : error_(std::move(error)) {}
  ReadResult read_next(char*, std::size_t) override {
    ReadResult result;
    result.error = error_;
    return result;
  }

 private:
  IoError error_;
};

// The most threads that split a decompressed log: one thread decodes it, at
// a pace that two threads split with ease; more would only wait their turn
// for its bytes.
constexpr unsigned kMostThreadsBehindDecoder = 2;

// The log's records: a log whose first bytes are the magic of a format this
// build reads is decompressed as it is read, and split as a pipe is.
// The look at the first bytes, peeked, is the log's first read: its failure
// is the log's read error, whatever a later read would give.
std::unique_ptr<RecordStream> records_of(std::unique_ptr<LogFile> file, const ReadResult& peeked,
                                         Compression format, ReadOptions options) {
  if (peeked.failed()) {
    auto failed = std::make_unique<FailedRead>(*peeked.error);
    return std::make_unique<RecordStream>(std::move(failed), options, file->name());
  }
  if (format == Compression::kNone) return std::make_unique<RecordStream>(std::move(file), options);
  if (options.threads > kMostThreadsBehindDecoder) options.threads = kMostThreadsBehindDecoder;
  // A stream's chunk is one read into a buffer of twice its size: a chunk
  // asked for to hold a whole file (tests ask for 1 GiB) is kept to the
  // usual size, which gives the same records.
  const std::size_t usual_chunk = ReadOptions{}.chunk_size;
  if (options.chunk_size > usual_chunk) options.chunk_size = usual_chunk;
  std::string name = file->name();
  return std::make_unique<RecordStream>(
      std::make_unique<DecompressedStream>(
          std::move(file), format, DecodeOptions{options.gzip, options.decoding_thread, {}}),
      options, std::move(name));
}

}  // namespace

OpenedLog open_log(FileSystem& files, const char* name, ReadOptions options) {
  OpenedLog log;
  std::unique_ptr<LogFile> file = LogFile::open(files, name, log.error);
  if (file == nullptr) return log;
  char front[kMagicMax];
  const ReadResult peeked = file->peek_front(front, sizeof front);
  const Compression format = format_of_magic(std::string_view(front, peeked.got));
  if (!peeked.failed() && format != Compression::kNone && !is_read(format)) {
    // Read as plain bytes, it would give an empty report and success.
    log.error = IoError{IoOperation::kOpen, name, ENOTSUP};
    log.unread_format = format;
    return log;
  }
  log.records = records_of(std::move(file), peeked, format, options);
  if (log.records->peek() == nullptr && log.records->read_failed()) log.error = log.records->error();
  return log;
}

OpenedLog open_log_part(FileSystem& files, const char* name, std::int64_t begin, std::int64_t end,
                        ReadOptions options) {
  OpenedLog log;
  Opened<InputFile> opened = files.open_for_reading(name);
  if (opened.file == nullptr) {
    log.error = std::move(opened.error);
    if (log.error) log.error->name = name;
    return log;
  }
  auto window = std::make_unique<FileWindow>(std::move(opened.file), begin, end);
  log.records =
      std::make_unique<RecordStream>(std::make_unique<LogFile>(std::move(window), name), options);
  if (log.records->peek() == nullptr && log.records->read_failed()) log.error = log.records->error();
  return log;
}
