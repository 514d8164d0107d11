// The compressed formats: each one's magic, name and tool, and which of them
// this build reads.
#include "log/compression.h"

#include <cstring>

namespace {

// Leading bytes that begin a format's data: the bytes, of which the first is
// compared only in the bits of first_mask.
struct Magic {
  std::string_view bytes;
  unsigned char first_mask = 0xff;

  bool begins(std::string_view first_bytes) const {
    if (bytes.empty() || first_bytes.size() < bytes.size()) return false;
    const auto first = static_cast<unsigned char>(first_bytes[0]);
    return (first & first_mask) == static_cast<unsigned char>(bytes[0]) &&
           first_bytes.substr(1, bytes.size() - 1) == bytes.substr(1);
  }
};

struct Format {
  Compression format;
  const char* name;
  const char* tool;     // the command that decompresses it to standard output
  Magic magic;
  Magic other_magic;    // a second way to begin, or none
  bool read;            // this build has the library
  const char* library;  // the library that reads it
};

// Which libraries the build found; see cmake/compression.cmake.
#if defined(PAV_HAVE_ISAL)
constexpr bool kGzip = true;
constexpr const char* kGzipLibrary = "ISA-L";
#elif defined(PAV_HAVE_ZLIB)
constexpr bool kGzip = true;
constexpr const char* kGzipLibrary = "zlib";
#else
constexpr bool kGzip = false;
constexpr const char* kGzipLibrary = "";
#endif
#if defined(PAV_HAVE_LZMA)
constexpr bool kXz = true;
#else
constexpr bool kXz = false;
#endif
#if defined(PAV_HAVE_ZSTD)
constexpr bool kZstd = true;
#else
constexpr bool kZstd = false;
#endif

using namespace std::string_view_literals;

// A zstd log begins with a frame, or with a skippable frame, whose magic is
// 50 2a 4d 18 to 5f 2a 4d 18.
constexpr Format kFormats[] = {
    {Compression::kGzip, "gzip", "gzip -dc", {"\x1f\x8b"sv}, {}, kGzip, kGzipLibrary},
    {Compression::kXz, "xz", "xz -dc", {"\xfd\x37\x7a\x58\x5a\x00"sv}, {}, kXz, "liblzma"},
    {Compression::kZstd, "zstd", "zstd -dc", {"\x28\xb5\x2f\xfd"sv}, {"\x50\x2a\x4d\x18"sv, 0xf0},
     kZstd, "libzstd"},
};

const Format* format_of(Compression format) {
  for (const Format& known : kFormats) {
    if (known.format == format) return &known;
  }
  return nullptr;
}

}  // namespace

Compression format_of_magic(std::string_view first_bytes) {
  for (const Format& format : kFormats) {
    if (format.magic.begins(first_bytes) || format.other_magic.begins(first_bytes)) {
      return format.format;
    }
  }
  return Compression::kNone;
}

Compression compression_of(std::string_view first_bytes) {
  const Compression format = format_of_magic(first_bytes);
  return is_read(format) ? format : Compression::kNone;
}

bool is_read(Compression format) {
  const Format* known = format_of(format);
  return known != nullptr && known->read;
}

std::vector<Compression> formats_read() {
  std::vector<Compression> formats;
  for (const Format& format : kFormats) {
    if (format.read) formats.push_back(format.format);
  }
  return formats;
}

std::vector<Compression> formats_not_read() {
  std::vector<Compression> formats;
  for (const Format& format : kFormats) {
    if (!format.read) formats.push_back(format.format);
  }
  return formats;
}

const char* format_name(Compression format) {
  const Format* known = format_of(format);
  return known != nullptr ? known->name : "none";
}

const char* format_tool(Compression format) {
  const Format* known = format_of(format);
  return known != nullptr ? known->tool : "cat";
}

std::string formats_read_line() {
  std::string line = "Compressed logs read:";
  const char* separator = " ";
  for (const Format& format : kFormats) {
    if (!format.read) continue;
    line += separator;
    line += format.name;
    line += " (";
    line += format.library;
    line += ")";
    separator = ", ";
  }
  if (std::strcmp(separator, " ") == 0) line += " none";
  return line;
}
