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

// The format whose magic the first bytes of a log begin with, whether this
// build reads it or not; kNone for any other bytes.
Compression format_of_magic(std::string_view first_bytes);

// The format whose magic the first bytes of a log begin with, when this build
// reads it; kNone for any other bytes, which are read as they are.
Compression compression_of(std::string_view first_bytes);

// True when this build has the library that reads the format.
bool is_read(Compression format);

// The formats this build reads, gzip, xz and zstd in that order; and those it
// has no library for.
std::vector<Compression> formats_read();
std::vector<Compression> formats_not_read();

// The format's usual name: "gzip", "xz" or "zstd".
const char* format_name(Compression format);

// The command that decompresses the format to standard output: "gzip -dc",
// "xz -dc" or "zstd -dc".
const char* format_tool(Compression format);

// One line naming the formats this build reads and the library of each,
// e.g. "Compressed logs read: gzip (ISA-L), xz (liblzma), zstd (libzstd)".
std::string formats_read_line();
