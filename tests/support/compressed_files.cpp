// Compressing test logs with the formats' own tools.
#include "support/compressed_files.h"

#include <cstdlib>
#include <stdexcept>

#include "support/test_files.h"

namespace {

// Each format's tool commands and file name ending.
struct Tool {
  Compression format;
  const char* compress;
  const char* decompress;
  const char* suffix;
};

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
