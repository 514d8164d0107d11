// Compressed logs: which format a log's first bytes name, and which formats
// this build reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class Compression { kNone, kGzip, kXz, kZstd };

// The most leading bytes a format's magic takes.
inline constexpr std::size_t kMagicMax = 6;

// The format whose magic the first bytes of a log begin with, when this build
// reads it; kNone for any other bytes, which are read as they are.
Compression compression_of(std::string_view first_bytes);

// The formats this build reads, gzip, xz and zstd in that order.
std::vector<Compression> formats_read();

// The format's usual name: "gzip", "xz" or "zstd".
const char* format_name(Compression format);

// One line naming the formats this build reads and the library of each,
// e.g. "Compressed logs read: gzip (ISA-L), xz (liblzma), zstd (libzstd)".
std::string formats_read_line();
