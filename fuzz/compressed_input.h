// Compressed copies of a fuzz input, made in memory by the formats' own
// libraries, for the reader's check of compressed logs.
#pragma once

#include <cstddef>
#include <string>

#include "log/compression.h"

// The bytes as one gzip member, xz stream or zstd frame, at a fast level.
std::string compress_member(const std::string& bytes, Compression format);

// The bytes that the blocks of the zstd frame wholly before offset `at`
// hold, decoded by libzstd on its own (a frame of those blocks alone): what
// a reader must give before it fails on a byte changed at `at`. All of the
// frame's bytes when `at` lies in its content checksum; none when it lies in
// the frame's header.
std::string zstd_blocks_before(const std::string& frame, std::size_t at);
