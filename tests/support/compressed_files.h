// Compressed copies of test logs, made by each format's own tool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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

// The bytes compressed by the command, which reads standard input and writes
// standard output (e.g. "xz -c -9e"), made in folder.
std::string compressed_by(const std::filesystem::path& folder, const std::string& bytes,
                          const std::string& command);

// One member (gzip, made without a name), stream (xz) or frame (zstd) made
// exactly size bytes long, with the format's own room for bytes that decode
// to nothing: a gzip comment, xz stream padding behind the stream (size less
// the stream a multiple of 4), a zstd skippable frame in front (8 bytes or
// more).
std::string padded_member(const std::string& member, Compression format, std::size_t size);

// A gzip member of the bytes whose header has every optional field: an extra
// field of 300 bytes, a name, a comment and the header's CRC.
std::string gzip_with_every_header_field(const std::filesystem::path& folder,
                                         const std::string& bytes);

// The bytes of the first `count` blocks of the zstd frame, as zstd -dc
// decodes a whole frame of them (zstd_frame_of_first_blocks). The tool is
// not asked to read the frame cut or damaged behind them: it then keeps back
// bytes it has decoded (the last block before a cut, what it decoded in the
// call that meets damaged data).
std::string zstd_blocks_before(const std::filesystem::path& folder, const std::string& frame,
                               std::size_t count);

// The CRC-32 of gzip, xz and zstd's skippable frames alike.
std::uint32_t crc32_of(const std::string& bytes);

// Pairs of members, first then second, one pair for each cut: first is
// padded so that second begins cut bytes before the end of one of the reads
// that take read_size bytes each (a cut of 0 puts the boundary on a read's
// end, a cut inside second's header splits the header across two reads).
std::string members_across_reads(const std::string& first, const std::string& second,
                                 Compression format, const std::vector<std::size_t>& cuts,
                                 std::size_t read_size);
