// The decoder for a format, from the libraries this build has.
#include "log/decoder.h"

std::vector<GzipLibrary> gzip_libraries() {
  std::vector<GzipLibrary> libraries;
#if defined(PAV_HAVE_ISAL)
  libraries.push_back(GzipLibrary::kFastest);
#endif
#if defined(PAV_HAVE_ZLIB)
  libraries.push_back(GzipLibrary::kZlib);
#endif
  return libraries;
}

std::unique_ptr<Decoder> make_decoder(Compression format, [[maybe_unused]] GzipLibrary gzip) {
  switch (format) {
    case Compression::kGzip:
#if defined(PAV_HAVE_ZLIB)
      if (gzip == GzipLibrary::kZlib) return make_zlib_gzip_decoder();
#endif
#if defined(PAV_HAVE_ISAL)
      return make_isal_gzip_decoder();
#elif defined(PAV_HAVE_ZLIB)
      return make_zlib_gzip_decoder();
#else
      return nullptr;
#endif
    case Compression::kXz:
#if defined(PAV_HAVE_LZMA)
      return make_xz_decoder();
#else
      return nullptr;
#endif
    case Compression::kZstd:
#if defined(PAV_HAVE_ZSTD)
      return make_zstd_decoder();
#else
      return nullptr;
#endif
    case Compression::kNone:
      break;
  }
  return nullptr;
}
