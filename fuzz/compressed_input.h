// Compressed copies of a fuzz input, made in memory by the formats' own
// libraries, for the reader's check of compressed logs.
#pragma once

#include <string>

#include "log/compression.h"

// The bytes as one gzip member, xz stream or zstd frame, at a fast level.
std::string compress_member(const std::string& bytes, Compression format);
