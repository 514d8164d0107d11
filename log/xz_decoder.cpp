// xz decoded by liblzma, stream after stream with their padding, as xz -dc
// reads them.
#include <lzma.h>

#include <cstdint>
#include <new>

#include "log/decoder.h"

namespace {

class XzDecoder final : public Decoder {
 public:
  ~XzDecoder() override { lzma_end(&stream_); }

  // False when liblzma could not have its memory.
  bool start() {
    // No memory limit, as xz -dc has none by default.
    return lzma_stream_decoder(&stream_, UINT64_MAX, LZMA_CONCATENATED) == LZMA_OK;
  }

  DecodeStatus decode(DecodeBuffers& buffers, bool input_ended) override {
    for (;;) {
      if (buffers.out_size == 0) return DecodeStatus::kGoing;
      stream_.next_in = buffers.in;
      stream_.avail_in = buffers.in_size;
      stream_.next_out = buffers.out;
      stream_.avail_out = buffers.out_size;
      // The concatenated decoder knows that the last stream ended only when
      // told that no input follows.
      const lzma_ret result = lzma_code(&stream_, input_ended ? LZMA_FINISH : LZMA_RUN);
      buffers.in = stream_.next_in;
      buffers.in_size = stream_.avail_in;
      buffers.out = stream_.next_out;
      buffers.out_size = stream_.avail_out;
      switch (result) {
        case LZMA_STREAM_END:
          return DecodeStatus::kDone;
        case LZMA_OK:
          break;
        case LZMA_MEM_ERROR:
          return DecodeStatus::kNoMemory;
        case LZMA_BUF_ERROR:
          // No progress: input ended inside a stream.
          return input_ended ? DecodeStatus::kBad : DecodeStatus::kGoing;
        default:
          return DecodeStatus::kBad;
      }
      if (buffers.in_size == 0 && buffers.out_size > 0 && !input_ended) return DecodeStatus::kGoing;
    }
  }

 private:
  lzma_stream stream_ = LZMA_STREAM_INIT;
};

}  // namespace

std::unique_ptr<Decoder> make_xz_decoder() {
  return started_decoder<XzDecoder>();
}
