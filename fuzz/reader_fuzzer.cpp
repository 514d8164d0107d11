// Fuzz target: any bytes read as a log through the line reader. The pieces it
// cuts, laid end to end, must be the input up to where it stopped; the fast
// path for well-formed lines must split every piece it takes exactly as the
// general tokenizer does; and every parsed line must keep the shape the
// extraction relies on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "log/fixed_layout_line.h"
#include "log/log_file.h"
#include "log/log_line.h"
#include "log/log_reader.h"

namespace {

// A read-only stream over the fuzzer's bytes (fmemopen refuses empty ones).
struct MemorySource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset;
};

ssize_t read_memory(void* cookie, char* buffer, std::size_t wanted) {
  auto* source = static_cast<MemorySource*>(cookie);
  const std::size_t n = std::min(wanted, source->size - source->offset);
  std::memcpy(buffer, source->data + source->offset, n);
  source->offset += n;
  return static_cast<ssize_t>(n);
}

std::unique_ptr<LogFile> log_over(MemorySource& source) {
  std::FILE* stream =
      fopencookie(&source, "rb", cookie_io_functions_t{read_memory, nullptr, nullptr, nullptr});
  FUZZ_CHECK(stream != nullptr, "fopencookie failed");
  return log_file_from_stream(stream);
}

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

void check_pieces(const std::uint8_t* data, std::size_t size) {
  MemorySource source{data, size, 0};
  std::unique_ptr<LogFile> log = log_over(source);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t taken = 0;
  std::string_view piece;
  PieceStatus status;
  for (;;) {
    // What the reader would take straight from its buffer must be the piece.
    LogLine direct{};
    const std::string_view buffered = buffered_bytes(*log);
    const std::size_t direct_size = parse_fixed_layout_piece(buffered, direct);
    if ((status = read_piece(*log, piece)) != PieceStatus::kPiece) {
      FUZZ_CHECK(direct_size == 0, "a piece taken from the buffer where the reader ends");
      break;
    }
    if (direct_size != 0) {
      FUZZ_CHECK(direct_size == piece.size(), "a piece taken from the buffer has another size");
      LogLine cut{};
      FUZZ_CHECK(parse_fixed_layout_line(piece, cut), "the fast path refuses a piece it took");
      FUZZ_CHECK(std::memcmp(&cut.stamp, &direct.stamp, sizeof(Stamp)) == 0 &&
                     cut.mark == direct.mark && std::strcmp(cut.message, direct.message) == 0,
                 "a piece taken from the buffer splits otherwise");
    }
    FUZZ_CHECK(!piece.empty() && piece.size() <= kPieceMax, "a piece is empty or too long");
    const std::size_t line_feed = piece.find('\n');
    FUZZ_CHECK(line_feed == piece.size() - 1 || (line_feed == piece.npos && piece.size() == kPieceMax),
               "a piece does not end at its first line feed or at 255 bytes");
    FUZZ_CHECK(input.substr(taken, piece.size()) == piece, "a piece is not the next input bytes");
    taken += piece.size();
    check_fast_path(piece);
  }
  FUZZ_CHECK(status == PieceStatus::kEnd, "a memory stream reported a read error");
  const std::string_view rest = input.substr(taken);
  FUZZ_CHECK(rest.size() < kPieceMax && rest.find('\n') == rest.npos,
             "the reader stopped before a dropped last piece");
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

void check_lines(const std::uint8_t* data, std::size_t size) {
  MemorySource source{data, size, 0};
  std::unique_ptr<LogFile> log = log_over(source);
  LogLine line{};
  while (read_tagged_line(*log, line)) check_line(line);
  FUZZ_CHECK(log_reached_end(*log) && !log_read_failed(*log), "the reader did not reach the end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_pieces(data, size);
  check_lines(data, size);
  return 0;
}
