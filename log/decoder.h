// Decoder: one compressed format's streaming decoder, which turns the
// compressed bytes, given piece by piece, into the log's bytes. Members or
// frames one after another are one log.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "log/compression.h"

// The bytes a decode step reads from and writes to; each step moves the
// fronts on past the bytes it took and gave.
struct DecodeBuffers {
  const unsigned char* in = nullptr;
  std::size_t in_size = 0;
  unsigned char* out = nullptr;
  std::size_t out_size = 0;
};

enum class DecodeStatus {
  kGoing,     // wants more input, or room for more output
  kDone,      // the input has ended, just behind a complete member
  kBad,       // damaged or cut data, or bytes that begin no member
  kNoMemory,  // the library could not have the memory it needs
};

// The most memory a log may make a decoder take for its window (zstd) or
// dictionary (xz): larger ones are refused as memory that cannot be had.
inline constexpr std::size_t kMostWindow = std::size_t{256} << 20;

// Where a decoder's library takes its memory from: the system's, or a test's
// (to make an allocation fail). allocate gives nullptr when it cannot.
struct DecoderMemory {
  void* (*allocate)(void* opaque, std::size_t size) = nullptr;
  void (*release)(void* opaque, void* block) = nullptr;
  void* opaque = nullptr;

  bool is_system() const { return allocate == nullptr; }
};

class Decoder {
 public:
  virtual ~Decoder() = default;

  // Decodes what it can of the input into the output. input_ended says that
  // the input holds the last compressed bytes: then the step ends in kDone
  // once all of them are decoded and given out, or in kBad when they end
  // inside a member.
  virtual DecodeStatus decode(DecodeBuffers& buffers, bool input_ended) = 0;
};

// The loop every format's decoder shares: members one after another, each
// decoded by calls of its library (step) until it ends; bytes behind a
// member must begin another, and the input may end only behind a member.
class MemberDecoder : public Decoder {
 public:
  DecodeStatus decode(DecodeBuffers& buffers, bool input_ended) final;

 protected:
  enum class Step {
    kGoing,      // took or gave what it could; the member goes on
    kMemberEnd,  // the member is complete and all of it given out
    kBad,
    kNoMemory,
  };

  // Makes the decoder ready for the member that begins the next input.
  virtual Step start_member() = 0;
  // One call of the library on the buffers. input_ended as for decode.
  virtual Step step(DecodeBuffers& buffers, bool input_ended) = 0;

 private:
  bool member_ended_ = false;
};

// Which library inflates gzip when the build has both.
enum class GzipLibrary { kIsal, kZlib };

// The libraries this build inflates gzip with: ISA-L where found, and zlib
// where found.
std::vector<GzipLibrary> gzip_libraries();

// One library this build has: the format it reads, its name, and how a
// decoder of it is made (nullptr when the memory cannot be had). The build
// writes the table of them, kDecoderLibraries in log/decoder_libraries.h,
// from cmake/compression.cmake.
struct DecoderLibrary {
  Compression format;
  const char* name;
  std::unique_ptr<Decoder> (*make)(DecoderMemory memory);
};

// The library that reads the format: the first of the build's for it, or
// for gzip the one asked for where the build has it; nullptr when the build
// has none for the format.
const DecoderLibrary* decoder_library(Compression format, GzipLibrary gzip = GzipLibrary::kIsal);

// A decoder for a format this build reads; nullptr when its memory cannot be
// had.
std::unique_ptr<Decoder> make_decoder(Compression format, GzipLibrary gzip = GzipLibrary::kIsal,
                                      DecoderMemory memory = {});

// A new decoder of type T, started by its start(); nullptr when its memory
// cannot be had.
template <class T>
std::unique_ptr<Decoder> started_decoder(DecoderMemory memory) {
  std::unique_ptr<T> decoder(new (std::nothrow) T(memory));
  if (decoder == nullptr || !decoder->start()) return nullptr;
  return decoder;
}
