// Where the parts of one zstd frame lie, read from its headers as the format
// (RFC 8878) lays them out, without decoding a block: for the tests and the
// fuzz target that damage a frame in a chosen block and hold the bytes of
// the blocks before it against what the reader gives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct ZstdFrameLayout {
  std::size_t header_size = 0;       // the frame header, magic included
  std::vector<std::size_t> blocks;   // where each block's 3-byte header begins
  bool has_checksum = false;
  std::size_t checksum = 0;          // where the content checksum begins
  std::size_t size = 0;              // the whole frame, checksum included

  // Where block i ends: the next block's header, or the checksum (or the
  // frame's end) behind the last block.
  std::size_t block_end(std::size_t i) const {
    return i + 1 < blocks.size() ? blocks[i + 1] : (has_checksum ? checksum : size);
  }
};

// The layout of the zstd frame that begins the bytes (skippable frames are
// not taken); throws std::invalid_argument when they begin no whole frame.
ZstdFrameLayout zstd_frame_layout(std::string_view bytes);

// A whole frame of the first `count` blocks (at least one) of the frame: its
// header without the content checksum and the content size (a frame in one
// segment gets a window of at least its content instead), and the blocks
// with the last of them marked as the frame's last. It decodes to the bytes
// those blocks hold, as they do in the frame, for their decoding never looks
// ahead.
std::string zstd_frame_of_first_blocks(std::string_view frame, std::size_t count);
