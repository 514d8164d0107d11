// LogFile: the open log, read in large blocks and cut into line pieces the way
// a C line read into a 256-byte buffer would cut it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

// The most bytes one line read takes: a 256-byte buffer less its terminator.
inline constexpr std::size_t kPieceMax = 255;

// The two buffers the file is read into, and the helper thread that fills
// one while the other is cut into pieces.
struct ReadAhead;

struct LogFile {
  std::FILE* file = nullptr;
  std::unique_ptr<ReadAhead> ahead;
  char* block = nullptr;  // the current block, in one of ahead's buffers
  std::size_t begin = 0;  // first unread byte of block
  std::size_t end = 0;    // one past the last byte read into block
  bool drained = false;  // the file has given all its bytes
  bool at_end = false;   // a read ran into the end of the file
  bool failed = false;   // a read failed; stays set
  int error_number = 0;  // errno of the failed read

  LogFile();
  ~LogFile();
};

enum class PieceStatus { kPiece, kEnd, kError };

// Opens the named file for reading as raw bytes, standard input for "-";
// nullptr with errno set when it cannot be opened.
std::unique_ptr<LogFile> open_log_file(const char* name);

// A LogFile that reads the already open stream and closes it at the end.
std::unique_ptr<LogFile> log_file_from_stream(std::FILE* file);

// Takes the next piece: the bytes up to and including the first line feed, or
// 255 bytes, whichever comes first. A piece cut short by the end of the file
// is dropped and reported as the end, as a C line read would report it.
// The view stays valid until the next call.
PieceStatus read_piece(LogFile& log, std::string_view& piece);

// The unread bytes already in the block, at most kPieceMax of them: the front
// of the next piece, or all of it. Empty once the end or an error was met.
std::string_view buffered_bytes(const LogFile& log);

// Takes the first size buffered bytes as the next piece, as read_piece would.
void take_buffered(LogFile& log, std::size_t size);

// Closes the file; the LogFile keeps its end and error state.
void close_log(LogFile& log);
