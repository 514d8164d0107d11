// Fuzz target: any bytes read as a log through the line reader. The pieces it
// cuts, laid end to end, must be the input up to where it stopped, whatever
// the size of its blocks, and the same when the log is cut into chunks; the fast
// path for well-formed lines must split every piece it takes exactly as the
// general tokenizer does; every parsed line must keep the shape the
// extraction relies on; and the split of the log straight from its buffered
// bytes must give the records that reading it line by line gives.
// Split by a pool of three threads, the log must give the records that one
// thread gives.
// The input compressed in a format this build reads (as one member or two,
// cut short, or with a byte changed) must decompress to the input, or to a
// prefix of it and a failure with EBADMSG, and must give the records of the
// bytes it decompressed to; a zstd frame with a byte changed must give every
// byte of the blocks before the change first.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/compressed_input.h"
#include "fuzz/fuzz_support.h"
#include "log/chunk_cursor.h"
#include "log/compression.h"
#include "log/decompressed_stream.h"
#include "log/fixed_layout_line.h"
#include "log/log_file.h"
#include "log/log_line.h"
#include "log/line_parser.h"
#include "log/record_stream.h"
#include "support/line_by_line.h"
#include "support/memory_file_system.h"

namespace {

// The input as a file in memory, which the reader reads by offset.
std::unique_ptr<LogFile> log_of(const std::string& input) {
  MemoryFileSystem files;
  files.files["fuzz.log"] = input;
  IoResult error;
  std::unique_ptr<LogFile> log = LogFile::open(files, "fuzz.log", error);
  FUZZ_CHECK(log != nullptr, "the log in memory does not open");
  return log;
}

// A cursor over the whole log or one of its chunks, with its own buffer.
struct Cursor {
  std::unique_ptr<char[]> buffer;
  ChunkCursor chunk;
  Cursor(const LogFile& log, std::int64_t start, std::int64_t limit, std::size_t block)
      : buffer(std::make_unique<char[]>(kPieceMax + block)),
        chunk(log, start, limit, buffer.get(), block) {}
};

void check_fast_path(std::string_view piece) {
  LogLine general{};
  std::memset(general.message, 'x', sizeof general.message);
  LogLine common = general;
  parse_general_line(piece, general);
  if (!parse_fixed_layout_line(piece, common)) return;
  FUZZ_CHECK(common.mark == general.mark, "the fast path reads another mark");
  FUZZ_CHECK(std::memcmp(&common.stamp, &general.stamp, sizeof(Stamp)) == 0,
             "the fast path reads another stamp");
  FUZZ_CHECK(std::strcmp(common.message, general.message) == 0,
             "the fast path reads another message");
}

// Cuts the whole log in blocks of the given size; returns the pieces' sizes.
std::vector<std::size_t> check_pieces(const std::string& input, std::size_t block) {
  std::unique_ptr<LogFile> log = log_of(input);
  Cursor cursor(*log, 0, kToTheEnd, block);
  ChunkCursor& chunk = cursor.chunk;
  std::vector<std::size_t> sizes;
  std::size_t taken = 0;
  std::string_view piece;
  PieceStatus status;
  for (;;) {
    if ((status = chunk.read_piece(piece)) != PieceStatus::kPiece) break;
    FUZZ_CHECK(!piece.empty() && piece.size() <= kPieceMax, "a piece is empty or too long");
    const std::size_t line_feed = piece.find('\n');
    FUZZ_CHECK(line_feed == piece.size() - 1 || (line_feed == piece.npos && piece.size() == kPieceMax),
               "a piece does not end at its first line feed or at 255 bytes");
    FUZZ_CHECK(input.substr(taken, piece.size()) == piece, "a piece is not the next input bytes");
    taken += piece.size();
    sizes.push_back(piece.size());
    check_fast_path(piece);
  }
  FUZZ_CHECK(status == PieceStatus::kEnd && chunk.reached_log_end(),
             "a log in a private folder reported a read error");
  const std::string_view rest = std::string_view(input).substr(taken);
  FUZZ_CHECK(rest.size() < kPieceMax && rest.find('\n') == rest.npos,
             "the reader stopped before a dropped last piece");
  return sizes;
}

// Cut chunk by chunk, chunks of the given size, the log must give the pieces
// of the whole log up to the first chunk that meets the end of the log (one
// whose start no line feed follows), and none behind it.
void check_chunks(const std::string& input, std::size_t chunk_size, std::size_t block,
                  const std::vector<std::size_t>& whole) {
  std::unique_ptr<LogFile> log = log_of(input);
  const std::size_t chunks = input.empty() ? 1 : (input.size() + chunk_size - 1) / chunk_size;
  std::vector<std::size_t> sizes;
  bool ended = false;  // a chunk met the end of the log: the log ends there
  for (std::size_t k = 0; k < chunks; ++k) {
    const std::int64_t start = static_cast<std::int64_t>(k * chunk_size);
    const std::int64_t limit = k + 1 == chunks ? kToTheEnd : start + static_cast<std::int64_t>(chunk_size);
    Cursor cursor(*log, start, limit, block);
    std::string_view piece;
    while (cursor.chunk.read_piece(piece) == PieceStatus::kPiece) {
      FUZZ_CHECK(!ended, "a chunk behind the end of the log cut a piece");
      sizes.push_back(piece.size());
    }
    FUZZ_CHECK(!cursor.chunk.failed(), "a chunk reported a read error");
    ended = ended || cursor.chunk.reached_log_end();
  }
  FUZZ_CHECK(ended, "the last chunk did not meet the end of the log");
  FUZZ_CHECK(sizes == whole, "chunks cut other pieces than the whole log");
}

void check_line(const LogLine& line) {
  FUZZ_CHECK(line.stamp.month <= 12, "a month index above 12");
  const void* terminator = std::memchr(line.message, '\0', kMessageSize);
  FUZZ_CHECK(terminator != nullptr, "a message without its terminator");
  const std::size_t length = static_cast<const char*>(terminator) - line.message;
  FUZZ_CHECK(length >= 1 && length <= kPieceMax, "a message longer than 255 bytes");
  FUZZ_CHECK(line.message[length - 1] == ' ', "a message without its appended blank");
  const std::string_view text(line.message, length - 1);
  FUZZ_CHECK(text.find_first_of("\r\t") == text.npos, "a message holds a CR or a tab");
  const std::size_t line_feed = text.find('\n');
  FUZZ_CHECK(line_feed == text.npos || line_feed == text.size() - 1,
             "a line feed inside a message");
}

void check_lines(const std::string& input, std::size_t block) {
  std::unique_ptr<LogFile> log = log_of(input);
  Cursor cursor(*log, 0, kToTheEnd, block);
  LogLine line{};
  while (read_tagged_line(cursor.chunk, line)) check_line(line);
  FUZZ_CHECK(cursor.chunk.reached_log_end() && !cursor.chunk.failed(),
             "the reader did not reach the end");
}

// Split straight from its buffered bytes in blocks of the given size, the
// log gives the records that reading it one tagged line at a time gives.
void check_records(const std::string& input, std::size_t block) {
  std::unique_ptr<LogFile> log = log_of(input);
  Cursor by_line(*log, 0, kToTheEnd, 256 * 1024);
  Cursor split(*log, 0, kToTheEnd, block);
  FUZZ_CHECK(record_texts(records_of_split(split.chunk)) ==
                 record_texts(records_line_by_line(by_line.chunk)),
             "the split gives other records than reading line by line");
}

// Bytes in memory read as a stream that ends, or fails with error_number,
// behind them.
class MemoryStream final : public StreamSource {
 public:
  MemoryStream(std::string bytes, int error_number)
      : bytes_(std::move(bytes)), error_number_(error_number) {}
  ReadResult read_next(char* buffer, std::size_t size) override {
    ReadResult result;
    const std::size_t left = bytes_.size() - taken_;
    result.got = left < size ? left : size;
    std::memcpy(buffer, bytes_.data() + taken_, result.got);
    taken_ += result.got;
    if (result.got < size) {
      if (error_number_ != 0) result.error = IoError{IoOperation::kRead, {}, error_number_};
      result.at_end = !result.failed();
    }
    return result;
  }

 private:
  std::string bytes_;
  std::size_t taken_ = 0;
  int error_number_;
};

// The most chunks the pool splits a log into: each chunk is a handover
// between threads, which costs far more than splitting a small chunk.
constexpr std::size_t kMostPoolChunks = 12;

// The log's records, split by the given threads in chunks of at least the
// given size, each chunk read in one block and the rest of its last line.
std::vector<std::string> records_split_by(unsigned threads, const std::string& input,
                                          std::size_t chunk) {
  const std::size_t pool_chunk = std::max(chunk, input.size() / kMostPoolChunks + 1);
  RecordStream lines(log_of(input), ReadOptions{threads, pool_chunk, pool_chunk, 1});
  std::vector<std::string> texts;
  while (const LineRecord* record = lines.next()) texts.push_back(record_text(*record));
  FUZZ_CHECK(lines.reached_end(), "a log in memory was not read to its end");
  return texts;
}

void check_pool(const std::string& input, std::size_t chunk) {
  FUZZ_CHECK(records_split_by(3, input, chunk) == records_split_by(1, input, chunk),
             "the pool gives other records than one thread");
}

// What a stream gave as records, and how it ended.
struct StreamRecords {
  std::vector<std::string> texts;
  bool failed = false;
  int error_number = 0;
  bool operator==(const StreamRecords&) const = default;
};

StreamRecords records_of(std::unique_ptr<StreamSource> source, std::size_t chunk) {
  ReadOptions options;
  options.chunk_size = chunk;
  RecordStream lines(std::move(source), options, "fuzz.log");
  StreamRecords found;
  while (const LineRecord* record = lines.next()) found.texts.push_back(record_text(*record));
  found.failed = lines.read_failed();
  found.error_number = lines.read_failed() ? lines.error()->error_number : 0;
  return found;
}

// The input compressed in one of the formats, whole, as two members, cut, or
// with a byte changed; the choices come from the input's size and bytes.
void check_compressed(const std::string& input, std::size_t size, std::size_t chunk) {
  const std::vector<Compression> formats = formats_read();
  if (formats.empty()) return;
  const Compression format = formats[size % formats.size()];
  const GzipLibrary gzip = size / 3 % 2 == 0 ? GzipLibrary::kIsal : GzipLibrary::kZlib;
  const std::size_t at = input.empty() ? 0 : size * 7919 % input.size();
  enum Variant { kWhole, kTwoMembers, kCut, kChanged };
  const auto variant = static_cast<Variant>(size / 5 % 4);
  std::string compressed = variant == kTwoMembers
                               ? compress_member(input.substr(0, at), format) +
                                     compress_member(input.substr(at), format)
                               : compress_member(input, format);
  if (variant == kCut) compressed.resize(kMagicMax + at % (compressed.size() - kMagicMax));
  // Behind the magic, which names the format. The blocks of a zstd frame
  // before the changed one decode soundly, and must be given whole.
  std::string sound;
  if (variant == kChanged) {
    const std::size_t where = kMagicMax + at % (compressed.size() - kMagicMax);
    if (format == Compression::kZstd) sound = zstd_blocks_before(compressed, where);
    compressed[where] = static_cast<char>(compressed[where] ^ (1 + size % 255));
  }
  FUZZ_CHECK(compression_of(compressed) == format, "a compressed log is not known by its magic");

  // Its bytes, read in parts of the chunk's size.
  DecompressedStream stream(log_of(compressed), format, DecodeOptions{gzip, true, {}});
  std::string bytes;
  std::string buffer(chunk, '\0');
  ReadResult read;
  do {
    read = stream.read_next(buffer.data(), chunk);
    bytes.append(buffer, 0, read.got);
  } while (!read.at_end && !read.failed());
  if (variant == kWhole || variant == kTwoMembers) {
    FUZZ_CHECK(read.at_end && bytes == input, "a compressed log does not give its bytes");
  } else {
    FUZZ_CHECK(read.at_end || read.error->error_number == EBADMSG,
               "damaged data fails otherwise than with EBADMSG");
    FUZZ_CHECK(variant != kCut || (read.failed() && input.starts_with(bytes)),
               "a cut member gives other bytes than a prefix of the log, or no failure");
    FUZZ_CHECK(bytes.starts_with(sound),
               "a changed zstd frame gives less than the blocks before the change");
    FUZZ_CHECK(sound.size() < input.size() || input.empty() || (read.failed() && bytes == input),
               "a zstd frame with a changed checksum gives other than the log, or no failure");
  }
  const int error_number = read.failed() ? read.error->error_number : 0;
  FUZZ_CHECK(records_of(std::make_unique<DecompressedStream>(log_of(compressed), format,
                                                             DecodeOptions{gzip, true, {}}),
                        chunk) == records_of(std::make_unique<MemoryStream>(bytes, error_number), chunk),
             "a compressed log gives other records than its bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = expand_input(data, size);
  // Small blocks and chunks, which the input's size picks, so that lines are
  // cut across their ends with every length of tail.
  // A long log gets larger ones, so that one input stays well inside the
  // time limit.
  std::size_t block = 1 + size % 300;
  std::size_t chunk = 1 + size / 3 % 500;
  if (input.size() / block > 20000) block = input.size() / 20000 + 1;
  if (input.size() / chunk > 1000) chunk = input.size() / 1000 + 1;
  const std::vector<std::size_t> pieces = check_pieces(input, block);
  FUZZ_CHECK(check_pieces(input, 256 * 1024) == pieces, "the block size changes the pieces");
  check_chunks(input, chunk, block, pieces);
  check_lines(input, block);
  check_records(input, block);
  // Starting the pool's threads costs more than the rest of an input's
  // checks, so a log goes through the pool for one size in four.
  if (size % 4 == 0) check_pool(input, chunk);
  // Chunks of at least a piece, as a pipe's are.
  check_compressed(input, size, kPieceMax + chunk * 37);
  return 0;
}
