// zstd decoded by libzstd, frame after frame; skippable frames are passed
// over, as zstd -dc does. A window larger than kMostWindow is memory that
// cannot be had, refused before it is taken.
//
// The frames are decoded block by block with libzstd's buffer-less streaming
// API (ZSTD_decompressBegin, ZSTD_nextSrcSizeToDecompress,
// ZSTD_decompressContinue), and each block's bytes are given out whole
// before the next block, or the content checksum, is looked at: damaged data
// and a wrong checksum fail only after every byte of the blocks before them
// (ZSTD_decompressStream, which fails a call without telling what it wrote,
// would lose what it decoded in that call).
//
// The decoder keeps what the streaming API would keep: the window, a ring
// into which the blocks are decoded one behind the other (libzstd's own rule
// for its size and for going round, so that every match a valid frame may
// make is still in it), and a stage for the compressed bytes of a block or
// header that a read of the file cut. Both come from the decoder's memory.
#define ZSTD_STATIC_LINKING_ONLY  // the buffer-less API and the allocator
#include <zstd.h>
#include <zstd_errors.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "log/decoder.h"
#include "log/decoder_libraries.h"

namespace {

// The most compressed bytes one piece of a frame takes: a block holds at
// most ZSTD_BLOCKSIZE_MAX of them, a header far fewer.
constexpr std::size_t kStageSize = ZSTD_BLOCKSIZE_MAX;
static_assert(kStageSize >= ZSTD_FRAMEHEADERSIZE_MAX && kStageSize >= ZSTD_SKIPPABLEHEADERSIZE);

// The smallest window a frame has, as libzstd's streaming API rounds it.
constexpr unsigned long long kLeastWindow = 1ULL << ZSTD_WINDOWLOG_MIN;

void* allocate(void* opaque, std::size_t size) {
  const auto* memory = static_cast<const DecoderMemory*>(opaque);
  return memory->allocate(memory->opaque, size);
}

void release(void* opaque, void* block) {
  const auto* memory = static_cast<const DecoderMemory*>(opaque);
  memory->release(memory->opaque, block);
}

class ZstdDecoder final : public MemberDecoder {
 public:
  explicit ZstdDecoder(DecoderMemory memory) : memory_(memory) {}
  ~ZstdDecoder() override {
    ZSTD_freeDCtx(context_);
    give_back(stage_);
    give_back(ring_);
  }

  // False when libzstd, or the stage, could not have its memory.
  bool start() {
    context_ = memory_.is_system()
                   ? ZSTD_createDCtx()
                   : ZSTD_createDCtx_advanced(ZSTD_customMem{allocate, release, &memory_});
    if (context_ == nullptr) return false;
    stage_ = static_cast<unsigned char*>(take(kStageSize));
    return stage_ != nullptr;
  }

 private:
  // The part of a frame that the next input bytes belong to.
  enum class Part {
    kHeader,   // a frame's header, gathered in the stage
    kSkipped,  // a skippable frame's content
    kBlocks,   // the blocks and checksum of a frame, through libzstd
  };

  // What one part's work asks of step: to go on with the next part, or to
  // end the step.
  struct Next {
    bool go_on;
    Step step;
  };
  static constexpr Next kGoOn{true, Step::kGoing};
  static constexpr Next end_step(Step step) { return {false, step}; }

  // The next frame begins where the last one left the parts: at its header.
  Step start_member() override { return Step::kGoing; }

  Step step(DecodeBuffers& buffers, bool) override {
    for (;;) {
      // The bytes of the last block go out before anything behind it is read.
      if (!give_out(buffers)) return Step::kGoing;
      Next next = kGoOn;
      switch (part_) {
        case Part::kHeader:
          next = read_header(buffers);
          break;
        case Part::kSkipped:
          next = skip(buffers);
          break;
        case Part::kBlocks:
          next = decode_piece(buffers);
          break;
      }
      if (!next.go_on) return next.step;
    }
  }

  // Memory from the decoder's source; nullptr when it cannot be had.
  void* take(std::size_t size) const {
    return memory_.is_system() ? std::malloc(size) : memory_.allocate(memory_.opaque, size);
  }
  void give_back(void* block) const {
    if (block == nullptr) return;
    if (memory_.is_system()) {
      std::free(block);
    } else {
      memory_.release(memory_.opaque, block);
    }
  }

  static Step failed(std::size_t error) {
    switch (ZSTD_getErrorCode(error)) {
      case ZSTD_error_memory_allocation:
      case ZSTD_error_frameParameter_windowTooLarge:
        return Step::kNoMemory;
      default:
        return Step::kBad;
    }
  }

  // Copies what it can of the decoded bytes not yet given out; true once
  // none are left.
  bool give_out(DecodeBuffers& buffers) {
    if (pending_size_ == 0) return true;
    const std::size_t size = pending_size_ < buffers.out_size ? pending_size_ : buffers.out_size;
    std::memcpy(buffers.out, pending_, size);
    buffers.out += size;
    buffers.out_size -= size;
    pending_ += size;
    pending_size_ -= size;
    return pending_size_ == 0;
  }

  // Moves input into the stage until it holds size bytes; false when the
  // input ran out first.
  bool gather(DecodeBuffers& buffers, std::size_t size) {
    const std::size_t wanted = size - staged_;
    const std::size_t taken = wanted < buffers.in_size ? wanted : buffers.in_size;
    std::memcpy(stage_ + staged_, buffers.in, taken);
    staged_ += taken;
    buffers.in += taken;
    buffers.in_size -= taken;
    return staged_ == size;
  }

  // Gathers a frame's header as far as libzstd asks for it, then makes
  // ready for the frame's content.
  Next read_header(DecodeBuffers& buffers) {
    ZSTD_frameHeader header;
    for (;;) {
      const std::size_t wanted = ZSTD_getFrameHeader(&header, stage_, staged_);
      if (ZSTD_isError(wanted)) return end_step(failed(wanted));
      if (wanted == 0) break;
      if (wanted <= staged_ || wanted > kStageSize) return end_step(Step::kBad);
      if (!gather(buffers, wanted)) return end_step(Step::kGoing);
    }
    const std::size_t header_size = staged_;
    staged_ = 0;
    if (header.frameType == ZSTD_skippableFrame) {
      skip_left_ = header.frameContentSize;
      part_ = Part::kSkipped;
      return kGoOn;
    }
    if (header.windowSize > kMostWindow) return end_step(Step::kNoMemory);
    const Step ring = make_ring(header);
    if (ring != Step::kGoing) return end_step(ring);
    // libzstd reads the header it was given in the pieces it asks for.
    if (ZSTD_isError(ZSTD_decompressBegin(context_))) return end_step(Step::kBad);
    for (std::size_t fed = 0; fed < header_size;) {
      const std::size_t piece = ZSTD_nextSrcSizeToDecompress(context_);
      if (piece == 0 || piece > header_size - fed) return end_step(Step::kBad);
      const std::size_t made = ZSTD_decompressContinue(context_, nullptr, 0, stage_ + fed, piece);
      if (ZSTD_isError(made)) return end_step(failed(made));
      fed += piece;
    }
    block_size_max_ = header.blockSizeMax;
    content_size_ = header.frameContentSize;
    position_ = 0;
    part_ = Part::kBlocks;
    return kGoOn;
  }

  // A ring of the room libzstd's streaming API takes for the frame: the
  // window, and room for a block ahead of it; the frame's content, where
  // that is known and smaller. Kept from frame to frame, and made larger
  // when a frame needs more.
  Step make_ring(const ZSTD_frameHeader& header) {
    const unsigned long long window =
        header.windowSize > kLeastWindow ? header.windowSize : kLeastWindow;
    std::size_t size = ZSTD_decodingBufferSize_min(window, header.frameContentSize);
    if (ZSTD_isError(size)) return Step::kNoMemory;
    if (size == 0) size = 1;  // an empty frame, given room all the same
    if (size <= ring_size_) return Step::kGoing;
    give_back(ring_);
    ring_size_ = 0;
    ring_ = static_cast<unsigned char*>(take(size));
    if (ring_ == nullptr) return Step::kNoMemory;
    ring_size_ = size;
    return Step::kGoing;
  }

  // Passes over a skippable frame's content.
  Next skip(DecodeBuffers& buffers) {
    const std::size_t taken =
        skip_left_ < buffers.in_size ? static_cast<std::size_t>(skip_left_) : buffers.in_size;
    buffers.in += taken;
    buffers.in_size -= taken;
    skip_left_ -= taken;
    if (skip_left_ > 0) return end_step(Step::kGoing);
    part_ = Part::kHeader;
    return end_step(Step::kMemberEnd);
  }

  // Hands libzstd the next piece of the frame it asks for (a block's header,
  // the block, or the checksum), from the input where the input holds it
  // whole, else from the stage; a block's bytes are then the ones to give
  // out.
  Next decode_piece(DecodeBuffers& buffers) {
    const std::size_t wanted = ZSTD_nextSrcSizeToDecompress(context_);
    if (wanted == 0) {
      part_ = Part::kHeader;
      return end_step(Step::kMemberEnd);
    }
    if (wanted > kStageSize) return end_step(Step::kBad);
    const unsigned char* piece = stage_;
    if (staged_ == 0 && buffers.in_size >= wanted) {
      piece = buffers.in;
      buffers.in += wanted;
      buffers.in_size -= wanted;
    } else {
      if (!gather(buffers, wanted)) return end_step(Step::kGoing);
      staged_ = 0;
    }
    // Round to the ring's start when a block might not fit behind the last,
    // as libzstd's streaming API does: the window behind stays where it was.
    if (ring_size_ < content_size_ && position_ + block_size_max_ > ring_size_) position_ = 0;
    const std::size_t made = ZSTD_decompressContinue(context_, ring_ + position_,
                                                     ring_size_ - position_, piece, wanted);
    if (ZSTD_isError(made)) return end_step(failed(made));
    pending_ = ring_ + position_;
    pending_size_ = made;
    position_ += made;
    return kGoOn;
  }

  DecoderMemory memory_;
  ZSTD_DCtx* context_ = nullptr;
  Part part_ = Part::kHeader;

  // Compressed bytes of the piece that the input cut: staged_ of them.
  unsigned char* stage_ = nullptr;
  std::size_t staged_ = 0;

  // The ring the blocks are decoded into, and where the next one goes.
  unsigned char* ring_ = nullptr;
  std::size_t ring_size_ = 0;
  std::size_t position_ = 0;
  // Decoded bytes not yet given out, in the ring.
  const unsigned char* pending_ = nullptr;
  std::size_t pending_size_ = 0;

  // The frame being decoded.
  std::size_t block_size_max_ = 0;
  unsigned long long content_size_ = 0;  // ZSTD_CONTENTSIZE_UNKNOWN when not told
  std::uint64_t skip_left_ = 0;          // of a skippable frame
};

}  // namespace

std::unique_ptr<Decoder> make_zstd_decoder(DecoderMemory memory) {
  return started_decoder<ZstdDecoder>(memory);
}
