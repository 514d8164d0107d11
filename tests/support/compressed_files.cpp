// Compressing test logs with the formats' own tools.
#include "support/compressed_files.h"

#include <cstdlib>
#include <stdexcept>

#include "support/test_files.h"
#include "support/zstd_frame_layout.h"

namespace {

// Each format's tool commands and file name ending.
struct Tool {
  Compression format;
  // Both commands read standard input and write standard output, so that callers can put shell
  // redirections behind them.
  const char* compress;
  const char* decompress;
  const char* suffix;
};

// Compression::kNone has no row, so a lookup of it ends in tool_of's exception. gzip's -n keeps
// the name and time out of the header; padded_member and gzip_with_every_header_field count on
// such a bare header.
constexpr Tool kTools[] = {
    {Compression::kGzip, "gzip -c -n", "gzip -dc", ".gz"},
    {Compression::kXz, "xz -c", "xz -dc", ".xz"},
    {Compression::kZstd, "zstd -c -q", "zstd -dc -q", ".zst"},
};

const Tool& tool_of(Compression format) {
  for (const Tool& tool : kTools) {
    if (tool.format == format) return tool;
  }
  throw std::invalid_argument("no tool for an uncompressed log");
}

}  // namespace

std::string compressor_command(Compression format) { return tool_of(format).compress; }

std::string decompressor_command(Compression format) { return tool_of(format).decompress; }

std::string format_suffix(Compression format) { return tool_of(format).suffix; }

std::string compressed_bytes(const std::filesystem::path& folder, const std::string& bytes,
                             Compression format) {
  return compressed_by(folder, bytes, compressor_command(format));
}

// Works through two fixed names in the folder, so calls that share a folder must not overlap. The
// paths stand in single quotes in the shell command, so the folder's path must hold none. The
// compressor goes in unquoted, which lets it bring its own options.
std::string compressed_by(const std::filesystem::path& folder, const std::string& bytes,
                          const std::string& compressor) {
  const std::filesystem::path plain = folder / ".to-compress";
  const std::filesystem::path packed = folder / ".compressed";
  write_file(plain, bytes);
  const std::string command =
      compressor + " < '" + plain.string() + "' > '" + packed.string() + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  std::string compressed = read_file(packed);
  std::filesystem::remove(plain);
  std::filesystem::remove(packed);
  return compressed;
}

std::string zstd_blocks_before(const std::filesystem::path& folder, const std::string& frame,
                               std::size_t count) {
  // No blocks decode to no bytes, so neither a frame is built nor the tool run.
  if (count == 0) return "";
  const std::filesystem::path packed = folder / ".first-blocks";
  const std::filesystem::path plain = folder / ".first-blocks-bytes";
  write_file(packed, zstd_frame_of_first_blocks(frame, count));
  const std::string command = decompressor_command(Compression::kZstd) + " < '" + packed.string() +
                              "' > '" + plain.string() + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  std::string bytes = read_file(plain);
  std::filesystem::remove(packed);
  std::filesystem::remove(plain);
  return bytes;
}

namespace {

// Bytes before gzip's optional fields; byte 3 of them holds the flags that say which fields
// follow.
constexpr std::size_t kGzipFixedHeader = 10;

// Lowest byte first: 296 is 0x128, so two bytes give 28 01. At most 4 bytes may be asked for, as a
// shift by 32 is undefined.
std::string little_endian(std::uint32_t value, int bytes) {
  std::string text;
  for (int i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xff);
  return text;
}

}  // namespace

std::uint32_t crc32_of(const std::string& bytes) {
  std::uint32_t crc = 0xffffffff;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // 0U - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320 & (0U - (crc & 1)));
  }
  return ~crc;
}

std::string padded_member(const std::string& member, Compression format, std::size_t size) {
  if (size < member.size()) throw std::invalid_argument("a member longer than its room");
  const std::size_t room = size - member.size();
  switch (format) {
    case Compression::kGzip: {
      // A comment of room - 1 bytes and its ending zero, behind the fixed
      // header of a member without other fields.
      if (member[3] != 0 || room < 1) throw std::invalid_argument("no room for a gzip comment");
      std::string padded = member.substr(0, kGzipFixedHeader);
      // The flag for a comment. Without it a decoder would take the filler for compressed data.
      padded[3] = 0x10;
      padded += std::string(room - 1, 'c') + '\0';
      return padded + member.substr(kGzipFixedHeader);
    }
    case Compression::kXz:
      if (room % 4 != 0) throw std::invalid_argument("xz padding comes in fours");
      return member + std::string(room, '\0');
    case Compression::kZstd:
      if (room < 8) throw std::invalid_argument("no room for a skippable frame");
      // The frame's 4-byte magic number and 4-byte length come out of the room: a room of 20 gives
      // a length of 12 and 12 filler bytes.
      return "\x5a\x2a\x4d\x18" + little_endian(static_cast<std::uint32_t>(room - 8), 4) +
             std::string(room - 8, 's') + member;
    case Compression::kNone:
      break;
  }
  throw std::invalid_argument("no member of an uncompressed log");
}

std::string gzip_with_every_header_field(const std::filesystem::path& folder,
                                         const std::string& bytes) {
  const std::string member = compressed_bytes(folder, bytes, Compression::kGzip);
  std::string header = member.substr(0, kGzipFixedHeader);
  header[3] = 0x02 | 0x04 | 0x08 | 0x10;  // header CRC, extra field, name, comment
  // An extra field of 300 bytes, its length in both bytes of XLEN; zero
  // bytes in it, so that a reader that took less of it would end the name
  // inside it.
  const std::string extra = "Xy" + little_endian(296, 2) + std::string(296, '\0');
  header += little_endian(static_cast<std::uint32_t>(extra.size()), 2) + extra;
  header += "binkley.log" + std::string(1, '\0');
  header += std::string(80, 'k') + '\0';
  // The header CRC is the low 16 bits of the CRC-32 over all header bytes before it, so it must be
  // added last, after the flags and every other field are in place.
  header += little_endian(crc32_of(header) & 0xffff, 2);
  return header + member.substr(kGzipFixedHeader);
}

std::string members_across_reads(const std::string& first, const std::string& second,
                                 Compression format, const std::vector<std::size_t>& cuts,
                                 std::size_t read_size) {
  std::string members;
  // With reads of 100, a first of 30 bytes, a second of 40 and cuts 4 and 0: first is padded to
  // 96, so second starts at 96 and ends at 136; then end is 200, first is padded to 64 and second
  // starts at 200. A cut must not exceed read_size, since end - cut is unsigned and would wrap.
  for (const std::size_t cut : cuts) {
    // The first read end that leaves room for the padded first member.
    std::size_t end = (members.size() / read_size + 1) * read_size;
    while (end - cut < members.size() + first.size() + 16) end += read_size;
    // The 16 spare bytes asked for above cover the least room a gzip comment (1) or a skippable
    // frame (8) needs. For xz, end - cut must be a multiple of 4, or padded_member throws.
    members += padded_member(first, format, end - cut - members.size());
    members += second;
  }
  return members;
}
