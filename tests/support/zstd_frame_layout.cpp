// Reading a zstd frame's layout from its frame and block headers.
#include "support/zstd_frame_layout.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

constexpr std::string_view kMagic = "\x28\xb5\x2f\xfd";
constexpr std::size_t kBlockHeader = 3;
constexpr std::size_t kChecksum = 4;
constexpr std::size_t kDictionaryIdSizes[] = {0, 1, 2, 4};

unsigned byte_at(std::string_view bytes, std::size_t at) {
  if (at >= bytes.size()) throw std::invalid_argument("a zstd frame cut short");
  return static_cast<unsigned char>(bytes[at]);
}

}  // namespace

ZstdFrameLayout zstd_frame_layout(std::string_view bytes) {
  if (bytes.substr(0, kMagic.size()) != kMagic) throw std::invalid_argument("no zstd frame");
  // The frame header descriptor: the sizes of the fields behind it.
  const unsigned descriptor = byte_at(bytes, 4);
  const unsigned content_size_flag = descriptor >> 6;
  const bool single_segment = (descriptor & 0x20) != 0;
  const bool checksum = (descriptor & 0x04) != 0;
  constexpr std::size_t kContentSizeSizes[] = {0, 2, 4, 8};
  std::size_t content_size_size = kContentSizeSizes[content_size_flag];
  if (content_size_flag == 0 && single_segment) content_size_size = 1;
  ZstdFrameLayout layout;
  layout.header_size = kMagic.size() + 1 + (single_segment ? 0 : 1) +
                       kDictionaryIdSizes[descriptor & 3] + content_size_size;
  layout.has_checksum = checksum;
  std::size_t at = layout.header_size;
  for (bool last = false; !last;) {
    const std::uint32_t header = byte_at(bytes, at) | byte_at(bytes, at + 1) << 8 |
                                 byte_at(bytes, at + 2) << 16;
    last = (header & 1) != 0;
    const unsigned type = (header >> 1) & 3;
    if (type == 3) throw std::invalid_argument("a zstd block of the reserved type");
    // An RLE block holds its one byte; raw and compressed ones their size.
    const std::size_t content = type == 1 ? 1 : header >> 3;
    layout.blocks.push_back(at);
    at += kBlockHeader + content;
  }
  layout.checksum = at;
  layout.size = at + (checksum ? kChecksum : 0);
  if (layout.size > bytes.size()) throw std::invalid_argument("a zstd frame cut short");
  return layout;
}

std::string zstd_frame_of_first_blocks(std::string_view frame, std::size_t count) {
  const ZstdFrameLayout layout = zstd_frame_layout(frame);
  if (count == 0 || count > layout.blocks.size()) {
    throw std::invalid_argument("no such number of blocks in the frame");
  }
  const unsigned descriptor = byte_at(frame, 4);
  const bool single_segment = (descriptor & 0x20) != 0;
  const std::size_t dictionary_id = kDictionaryIdSizes[descriptor & 3];
  std::string first(kMagic);
  // The dictionary ID's flag alone: no content size, checksum or segment.
  first += static_cast<char>(descriptor & 0x03);
  std::size_t at = kMagic.size() + 1;
  if (single_segment) {
    // The window of a frame in one segment is its content; a window
    // descriptor of 2 to the log, at least 2 to the 10th, holds it.
    std::uint64_t content = 0;
    const std::size_t size_at = at + dictionary_id;
    const std::size_t size_size = layout.header_size - size_at;
    for (std::size_t i = 0; i < size_size; ++i) {
      content |= static_cast<std::uint64_t>(byte_at(frame, size_at + i)) << (8 * i);
    }
    if (size_size == 2) content += 256;
    unsigned log = 10;
    while ((std::uint64_t{1} << log) < content) ++log;
    first += static_cast<char>((log - 10) << 3);
  } else {
    first += frame[at++];
  }
  first += frame.substr(at, dictionary_id);
  const std::size_t blocks_from = layout.blocks.front();
  first += frame.substr(blocks_from, layout.block_end(count - 1) - blocks_from);
  const std::size_t last = first.size() - (layout.block_end(count - 1) - layout.blocks[count - 1]);
  first[last] = static_cast<char>(first[last] | 0x01);
  return first;
}
