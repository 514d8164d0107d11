// gzip inflated by zlib, member after member: the stand-in where ISA-L is
// missing.
#include <zlib.h>

#include <new>

#include "log/decoder.h"

namespace {

// The window bits that make inflate take a gzip header and trailer only.
constexpr int kGzipWindow = 15 + 16;

class ZlibGzipDecoder final : public Decoder {
 public:
  ~ZlibGzipDecoder() override {
    if (ready_) inflateEnd(&stream_);
  }

  // False when zlib could not have its memory.
  bool start() {
    ready_ = inflateInit2(&stream_, kGzipWindow) == Z_OK;
    return ready_;
  }

  DecodeStatus decode(DecodeBuffers& buffers, bool input_ended) override {
    for (;;) {
      if (member_ended_) {
        if (buffers.in_size == 0) return input_ended ? DecodeStatus::kDone : DecodeStatus::kGoing;
        // More bytes behind a member: they must be another member.
        if (inflateReset(&stream_) != Z_OK) return DecodeStatus::kBad;
        member_ended_ = false;
      }
      if (buffers.out_size == 0) return DecodeStatus::kGoing;
      // zlib counts in unsigned int; the buffers are far smaller.
      stream_.next_in = const_cast<Bytef*>(buffers.in);
      stream_.avail_in = static_cast<uInt>(buffers.in_size);
      stream_.next_out = buffers.out;
      stream_.avail_out = static_cast<uInt>(buffers.out_size);
      const int result = inflate(&stream_, Z_NO_FLUSH);
      buffers.in = stream_.next_in;
      buffers.in_size = stream_.avail_in;
      const std::size_t given = buffers.out_size - stream_.avail_out;
      buffers.out += given;
      buffers.out_size = stream_.avail_out;
      switch (result) {
        case Z_STREAM_END:
          member_ended_ = true;
          continue;
        case Z_OK:
        case Z_BUF_ERROR:  // no progress possible without more input or room
          break;
        case Z_MEM_ERROR:
          return DecodeStatus::kNoMemory;
        default:
          return DecodeStatus::kBad;
      }
      if (buffers.in_size == 0 && buffers.out_size > 0) {
        return input_ended ? DecodeStatus::kBad : DecodeStatus::kGoing;
      }
      if (buffers.out_size == 0) return DecodeStatus::kGoing;
    }
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
  bool member_ended_ = false;
};

}  // namespace

std::unique_ptr<Decoder> make_zlib_gzip_decoder() {
  return started_decoder<ZlibGzipDecoder>();
}
