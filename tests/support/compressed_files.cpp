// Compressing test logs with the formats' own tools.
#include "support/compressed_files.h"

#include <cstdlib>
#include <stdexcept>

#include "support/test_files.h"

std::string compressor_command(Compression format) {
  switch (format) {
    case Compression::kGzip:
      return "gzip -c -n";
    case Compression::kXz:
      return "xz -c";
    case Compression::kZstd:
      return "zstd -c -q";
    case Compression::kNone:
      break;
  }
  return "cat";
}

std::string decompressor_command(Compression format) {
  switch (format) {
    case Compression::kGzip:
      return "gzip -dc";
    case Compression::kXz:
      return "xz -dc";
    case Compression::kZstd:
      return "zstd -dc -q";
    case Compression::kNone:
      break;
  }
  return "cat";
}

std::string format_suffix(Compression format) {
  switch (format) {
    case Compression::kGzip:
      return ".gz";
    case Compression::kXz:
      return ".xz";
    case Compression::kZstd:
      return ".zst";
    case Compression::kNone:
      break;
  }
  return "";
}

std::string compressed_bytes(const std::filesystem::path& folder, const std::string& bytes,
                             Compression format) {
  const std::filesystem::path plain = folder / ".to-compress";
  const std::filesystem::path packed = folder / ".compressed";
  write_file(plain, bytes);
  const std::string command = compressor_command(format) + " < '" + plain.string() + "' > '" +
                              packed.string() + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  std::string compressed = read_file(packed);
  std::filesystem::remove(plain);
  std::filesystem::remove(packed);
  return compressed;
}
