// gzip inflated by zlib, member after member: the stand-in where ISA-L is
// missing. zlib reads each member's header however the reads cut it, and
// refuses reserved flag bits and a wrong header CRC.
#include <zlib.h>

#include <new>

#include "log/decoder.h"
#include "log/decoder_libraries.h"

namespace {

// The window bits that make inflate take a gzip header and trailer only.
constexpr int kGzipWindow = 15 + 16;

// zlib's allocator over a decoder's memory.
voidpf allocate(voidpf opaque, uInt items, uInt size) {
  const auto* memory = static_cast<const DecoderMemory*>(opaque);
  return memory->allocate(memory->opaque, static_cast<std::size_t>(items) * size);
}

void release(voidpf opaque, voidpf block) {
  const auto* memory = static_cast<const DecoderMemory*>(opaque);
  memory->release(memory->opaque, block);
}

class ZlibGzipDecoder final : public MemberDecoder {
 public:
  explicit ZlibGzipDecoder(DecoderMemory memory) : memory_(memory) {}
  ~ZlibGzipDecoder() override {
    if (ready_) inflateEnd(&stream_);
  }

  // False when zlib could not have its memory.
  bool start() {
    if (!memory_.is_system()) {
      stream_.zalloc = allocate;
      stream_.zfree = release;
      stream_.opaque = &memory_;
    }
    ready_ = inflateInit2(&stream_, kGzipWindow) == Z_OK;
    return ready_;
  }

 private:
  Step start_member() override {
    return inflateReset(&stream_) == Z_OK ? Step::kGoing : Step::kBad;
  }

  Step step(DecodeBuffers& buffers, bool) override {
    // zlib counts in unsigned int; the buffers are far smaller.
    stream_.next_in = const_cast<Bytef*>(buffers.in);
    stream_.avail_in = static_cast<uInt>(buffers.in_size);
    stream_.next_out = buffers.out;
    stream_.avail_out = static_cast<uInt>(buffers.out_size);
    const int result = inflate(&stream_, Z_NO_FLUSH);
    buffers.in = stream_.next_in;
    buffers.in_size = stream_.avail_in;
    buffers.out += buffers.out_size - stream_.avail_out;
    buffers.out_size = stream_.avail_out;
    switch (result) {
      case Z_STREAM_END:
        return Step::kMemberEnd;
      case Z_OK:
      case Z_BUF_ERROR:  // no progress possible without more input or room
        return Step::kGoing;
      case Z_MEM_ERROR:
        return Step::kNoMemory;
      default:
        return Step::kBad;
    }
  }

  DecoderMemory memory_;
  z_stream stream_{};
  bool ready_ = false;
};

}  // namespace

std::unique_ptr<Decoder> make_zlib_gzip_decoder(DecoderMemory memory) {
  return started_decoder<ZlibGzipDecoder>(memory);
}
