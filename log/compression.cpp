// The magic of each compressed format, and the formats this build reads.
#include "log/compression.h"

#include <cstring>

namespace {

struct Format {
  Compression format;
  const char* name;
  std::string_view magic;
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

constexpr Format kFormats[] = {
    {Compression::kGzip, "gzip", "\x1f\x8b"sv, kGzip, kGzipLibrary},
    {Compression::kXz, "xz", "\xfd\x37\x7a\x58\x5a\x00"sv, kXz, "liblzma"},
    {Compression::kZstd, "zstd", "\x28\xb5\x2f\xfd"sv, kZstd, "libzstd"},
};

}  // namespace

Compression compression_of(std::string_view first_bytes) {
  for (const Format& format : kFormats) {
    if (format.read && first_bytes.starts_with(format.magic)) return format.format;
  }
  return Compression::kNone;
}

std::vector<Compression> formats_read() {
  std::vector<Compression> formats;
  for (const Format& format : kFormats) {
    if (format.read) formats.push_back(format.format);
  }
  return formats;
}

const char* format_name(Compression format) {
  for (const Format& known : kFormats) {
    if (known.format == format) return known.name;
  }
  return "none";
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
