// Compressing fuzz inputs with zlib, liblzma and libzstd.
#include "fuzz/compressed_input.h"

#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include "fuzz/fuzz_support.h"
#include "support/zstd_frame_layout.h"

namespace {

// Compresses in a single deflate call: the output is sized for the worst case first, so Z_FINISH
// can reach Z_STREAM_END without a loop that refills buffers.
std::string gzip_member(const std::string& bytes) {
  z_stream stream{};
  // 15 bits of window, and 16 for the gzip wrapper.
  FUZZ_CHECK(deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK,
             "deflateInit2 failed");
  // The bound depends on the stream's window and wrapper, so it is asked for after deflateInit2.
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  FUZZ_CHECK(deflate(&stream, Z_FINISH) == Z_STREAM_END, "deflate did not finish");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string xz_stream(const std::string& bytes) {
  std::string out(lzma_stream_buffer_bound(bytes.size()), '\0');
  // liblzma takes this as the write position in the output and advances it, so it must start at 0
  // and ends as the stream's length.
  std::size_t size = 0;
  FUZZ_CHECK(lzma_easy_buffer_encode(0, LZMA_CHECK_CRC64, nullptr,
                                     reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                     reinterpret_cast<uint8_t*>(out.data()), &size,
                                     out.size()) == LZMA_OK,
             "lzma_easy_buffer_encode failed");
  out.resize(size);
  return out;
}

// ZSTD_compress2 gets the whole input at once, so the frame header records the content size, which
// zstd_blocks_before requires.
std::string zstd_frame(const std::string& bytes) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  FUZZ_CHECK(context != nullptr, "ZSTD_createCCtx failed");
  // With a checksum, as the zstd tool writes it.
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, 1);
  std::string out(ZSTD_compressBound(bytes.size()), '\0');
  const std::size_t size = ZSTD_compress2(context, out.data(), out.size(), bytes.data(), bytes.size());
  // The result is either a length or an error code, so it is tested before it is used to resize.
  FUZZ_CHECK(!ZSTD_isError(size), "ZSTD_compress2 failed");
  ZSTD_freeCCtx(context);
  out.resize(size);
  return out;
}

}  // namespace

std::string compress_member(const std::string& bytes, Compression format) {
  switch (format) {
    case Compression::kGzip:
      return gzip_member(bytes);
    case Compression::kXz:
      return xz_stream(bytes);
    case Compression::kZstd:
      return zstd_frame(bytes);
    case Compression::kNone:
      break;
  }
  return bytes;
}

std::string zstd_blocks_before(const std::string& frame, std::size_t at) {
  const ZstdFrameLayout layout = zstd_frame_layout(frame);
  // Counts leading blocks whose end is at or before the offset. With block ends at 100 and 180,
  // offset 99 gives 0, 100 gives 1 and 180 gives 2.
  std::size_t count = 0;
  while (count < layout.blocks.size() && layout.block_end(count) <= at) ++count;
  if (count == 0) return "";
  const std::string first = zstd_frame_of_first_blocks(frame, count);
  // The size comes from the full frame, an upper limit for what its first blocks decode to; the
  // final resize trims the rest.
  const unsigned long long size = ZSTD_getFrameContentSize(frame.data(), frame.size());
  FUZZ_CHECK(size != ZSTD_CONTENTSIZE_UNKNOWN && size != ZSTD_CONTENTSIZE_ERROR,
             "a zstd frame of the fuzz target without its content size");
  std::string out(static_cast<std::size_t>(size), '\0');
  const std::size_t made = ZSTD_decompress(out.data(), out.size(), first.data(), first.size());
  FUZZ_CHECK(!ZSTD_isError(made), "the blocks before a change do not decode on their own");
  out.resize(made);
  return out;
}
