// The compressed formats: each one's magic, name and tool, and which of them
// this build reads (log/decoder_libraries.h).
#include "log/compression.h"

#include <cstring>

#include "log/decoder_libraries.h"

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

// What a format is; this build reads it where kDecoderLibraries has a
// library for it. A new format is one line of kFormats, its value in
// Compression, and its library's entry in cmake/compression.cmake.
struct Format {
  Compression format;
  const char* name;
  const char* tool;   // the command that decompresses it to standard output
  Magic magic;
  Magic other_magic;  // a second way to begin, or none
};

using namespace std::string_view_literals;

// A zstd log begins with a frame, or with a skippable frame, whose magic is
// 50 2a 4d 18 to 5f 2a 4d 18.
constexpr Format kFormats[] = {
    {Compression::kGzip, "gzip", "gzip -dc", {"\x1f\x8b"sv}, {}},
    {Compression::kXz, "xz", "xz -dc", {"\xfd\x37\x7a\x58\x5a\x00"sv}, {}},
    {Compression::kZstd, "zstd", "zstd -dc", {"\x28\xb5\x2f\xfd"sv}, {"\x50\x2a\x4d\x18"sv, 0xf0}},
};

// The library that reads the format, the first of the build's for it.
const DecoderLibrary* library_of(Compression format) {
  for (const DecoderLibrary& library : kDecoderLibraries) {
    if (library.format == format) return &library;
  }
  return nullptr;
}

bool read(const Format& format) { return library_of(format.format) != nullptr; }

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
  return known != nullptr && read(*known);
}

std::vector<Compression> formats_read() {
  std::vector<Compression> formats;
  for (const Format& format : kFormats) {
    if (read(format)) formats.push_back(format.format);
  }
  return formats;
}

std::vector<Compression> formats_not_read() {
  std::vector<Compression> formats;
  for (const Format& format : kFormats) {
    if (!read(format)) formats.push_back(format.format);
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
    const DecoderLibrary* library = library_of(format.format);
    if (library == nullptr) continue;
    line += separator;
    line += format.name;
    line += " (";
    line += library->name;
    line += ")";
    separator = ", ";
  }
  if (std::strcmp(separator, " ") == 0) line += " none";
  return line;
}
