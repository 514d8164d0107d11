// Parsing the log's lines: the tagged ones found and split into LogLines.
#include "log/line_parser.h"

#include <cstring>

#include "common/ascii.h"
#include "common/month_names.h"
#include "log/fixed_layout_line.h"
#include "log/tokenizer.h"

namespace {

// Turns one tagged line of the log into a LogLine. Each piece is first offered to the fixed-layout
// parser and, when that declines it, cut into tokens by parse_general_line. Either way finish_line
// runs last, because it takes the address out of the message text the split has just stored.
constexpr char kProcessingNode[] = "Processing node";
constexpr std::size_t kProcessingNodeLength = sizeof kProcessingNode - 1;

std::uint8_t low_8_bits(std::uint32_t value) { return static_cast<std::uint8_t>(value); }

// Keeps the bit pattern, so 65535 becomes -1 here and line_record's cast back to 16 unsigned bits
// gives 65535 again.
std::int16_t low_16_bits(std::uint32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// The next token read as a number, 0 when no token is left.
std::uint32_t next_number(Tokenizer& scan, const DelimiterSet& delimiters) {
  std::string_view token;
  return next_token(scan, delimiters, token) ? token_number(token) : 0;
}

// Call only once the message is known to begin with kProcessingNode, since the scan starts right
// behind that prefix. Address parts that are missing become 0.
void parse_address(LogLine& line) {
  const char* text = line.message + kProcessingNodeLength;
  Tokenizer scan{text, text + std::strlen(text)};
  line.zone = low_16_bits(next_number(scan, kAddressDelimiters));
  line.net = low_16_bits(next_number(scan, kAddressDelimiters));
  line.node = low_16_bits(next_number(scan, kAddressDelimiters));
}

// The address of a "Processing node" line; zero on any other line.
void finish_line(LogLine& line) {
  if (starts_with_exact(line.message, kProcessingNode)) {
    parse_address(line);
  } else {
    line.zone = line.net = line.node = 0;
  }
}

}  // namespace

int month_index(std::string_view token) {
  for (int i = 0; i < kMonthNameCount; ++i) {
    const char* name = month_names[i];
    if (token.size() != std::strlen(name)) continue;
    bool same = true;
    for (std::size_t k = 0; k < token.size() && same; ++k) {
      same = ascii_lower(token[k]) == ascii_lower(name[k]);
    }
    if (same) return i;
  }
  return kUnknownMonth;
}

void parse_general_line(std::string_view piece, LogLine& line) {
  line.mark = piece.empty() ? '\0' : piece[0];
  // The text runs from position 1 to the first zero byte.
  const char* text = piece.size() > 1 ? piece.data() + 1 : piece.data() + piece.size();
  const char* text_end = piece.data() + piece.size();
  if (const void* zero = std::memchr(text, '\0', static_cast<std::size_t>(text_end - text))) {
    text_end = static_cast<const char*>(zero);
  }
  Tokenizer scan{text, text_end};

  std::string_view token;
  // One scan feeds all the fields, so these calls must keep the order of the line: a token skipped
  // or added shifts every field behind it.
  line.stamp.day = low_8_bits(next_number(scan, kLineDelimiters));
  line.stamp.month = static_cast<std::uint8_t>(
      next_token(scan, kLineDelimiters, token) ? month_index(token) : kUnknownMonth);
  line.stamp.hour = low_8_bits(next_number(scan, kLineDelimiters));
  line.stamp.minute = low_8_bits(next_number(scan, kLineDelimiters));
  line.stamp.second = low_8_bits(next_number(scan, kLineDelimiters));
  next_token(scan, kLineDelimiters, token);  // the tag

  std::size_t length = 0;
  if (next_token(scan, kMessageDelimiters, token)) {
    length = token.size();
    std::memcpy(line.message, token.data(), length);
  }
  // The mark takes one of a piece's 255 bytes at most, so length is at most 254 and the terminator
  // lands at index 255, the last of kMessageSize. Without a message the text is a single blank.
  // note_connect_time counts on this blank when it steps 6 past "Time:".
  line.message[length] = ' ';
  line.message[length + 1] = '\0';
}

void parse_log_line(std::string_view piece, LogLine& line) {
  if (!parse_fixed_layout_line(piece, line)) parse_general_line(piece, line);
  finish_line(line);
}

void parse_whole_line(const char* p, const WholeLine& whole, LogLine& line) {
  // The search has already settled the layout, so the fixed-layout test isn't repeated; other
  // kinds go through the full parse.
  if (whole.kind == LineClass::kFixedLayout) {
    fill_fixed_layout_line(p, whole.message_length, line);
    finish_line(line);
  } else {
    parse_log_line(std::string_view(p, whole.size), line);
  }
}

bool read_tagged_line(ChunkCursor& chunk, LogLine& line) {
  std::string_view piece;
  while (chunk.read_piece(piece) == PieceStatus::kPiece) {
    if (!is_tagged(piece.data(), piece.size())) continue;
    parse_log_line(piece, line);
    return true;
  }
  return false;
}
