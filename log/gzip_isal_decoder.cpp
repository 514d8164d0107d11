// gzip inflated by ISA-L, member after member: each member's header is read
// here, as its bytes come, and ISA-L inflates the deflate data behind it and
// checks the trailer's CRC and length. (ISA-L's own reading of the header
// forgets the header's flags when a read cuts the header, and reads the
// fields behind the cut by what happens to be in memory.)
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <new>

#include "log/decoder.h"
#include "log/decoder_libraries.h"
#include "log/gzip_header.h"

namespace {

std::uint32_t gzip_crc32(std::uint32_t crc, const unsigned char* bytes, std::size_t size) {
  return crc32_gzip_refl(crc, bytes, size);
}

class IsalGzipDecoder final : public MemberDecoder {
 public:
  IsalGzipDecoder() { start_member(); }

 private:
  Step start_member() override {
    header_.start();
    in_header_ = true;
    return Step::kGoing;
  }

  Step step(DecodeBuffers& buffers, bool) override {
    if (in_header_) return read_header(buffers);
    state_.next_in = const_cast<unsigned char*>(buffers.in);
    state_.avail_in = static_cast<std::uint32_t>(buffers.in_size);
    state_.next_out = buffers.out;
    state_.avail_out = static_cast<std::uint32_t>(buffers.out_size);
    const int result = isal_inflate(&state_);
    buffers.in = state_.next_in;
    buffers.in_size = state_.avail_in;
    buffers.out += buffers.out_size - state_.avail_out;
    buffers.out_size = state_.avail_out;
    if (result != ISAL_DECOMP_OK) return Step::kBad;
    return state_.block_state == ISAL_BLOCK_FINISH ? Step::kMemberEnd : Step::kGoing;
  }

  Step read_header(DecodeBuffers& buffers) {
    switch (header_.read(buffers.in, buffers.in_size)) {
      case GzipHeader::Read::kMore:
        return Step::kGoing;
      case GzipHeader::Read::kBad:
        return Step::kBad;
      case GzipHeader::Read::kWhole:
        break;
    }
    in_header_ = false;
    isal_inflate_init(&state_);
    // The deflate data, then the trailer, whose CRC and length are checked.
    state_.crc_flag = ISAL_GZIP_NO_HDR_VER;
    return Step::kGoing;
  }

  GzipHeader header_{gzip_crc32};
  bool in_header_ = true;
  inflate_state state_{};
};

}  // namespace

// ISA-L allocates nothing of its own.
std::unique_ptr<Decoder> make_isal_gzip_decoder(DecoderMemory /*memory*/) {
  return std::unique_ptr<Decoder>(new (std::nothrow) IsalGzipDecoder());
}
