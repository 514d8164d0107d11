// Compressed copies of test logs, made by each format's own tool.
#pragma once

#include <filesystem>
#include <string>

#include "log/compression.h"

// The command that compresses standard input to standard output in the
// format: "gzip -c -n", "xz -c", "zstd -c -q".
std::string compressor_command(Compression format);

// The command that decompresses a file to standard output: "gzip -dc", ...
std::string decompressor_command(Compression format);

// The usual file name ending of the format: ".gz", ".xz", ".zst".
std::string format_suffix(Compression format);

// The bytes compressed as one member (gzip), stream (xz) or frame (zstd),
// made in folder.
std::string compressed_bytes(const std::filesystem::path& folder, const std::string& bytes,
                             Compression format);
