// GzipHeader: a gzip member's header, read as its bytes come, so that reads
// may cut it anywhere: the fixed fields, then the extra field, name, comment
// and header CRC that its flags announce. Reserved flag bits, another method
// than deflate and a wrong header CRC are damaged data.
#pragma once

#include <cstddef>
#include <cstdint>

class GzipHeader {
 public:
  // The CRC-32 of gzip, carried on over more bytes.
  using Crc32 = std::uint32_t (*)(std::uint32_t crc, const unsigned char* bytes, std::size_t size);

  explicit GzipHeader(Crc32 crc32) : crc32_(crc32) {}

  enum class Read { kMore, kWhole, kBad };

  // Starts a new member's header.
  void start();

  // Takes header bytes from the front of the input: kWhole once the header
  // is whole (the input then begins at the member's compressed data), kMore
  // when all the input was header and more is needed.
  Read read(const unsigned char*& in, std::size_t& in_size);

 private:
  enum class Field : std::uint8_t { kFixed, kExtraLength, kExtra, kName, kComment, kCrc, kWhole };

  // The field the flags announce next behind field.
  Field after(Field field) const;
  // Takes the bytes of a field of fixed length, counted in got_; true once
  // all of them are taken.
  bool take_fixed(const unsigned char*& in, std::size_t& in_size, unsigned char* into,
                  std::size_t size);
  // Takes the bytes of a field that a zero byte ends; true once it ended.
  static bool take_to_zero(const unsigned char*& in, std::size_t& in_size);

  Crc32 crc32_;
  Field field_ = Field::kFixed;
  unsigned char fixed_[10] = {};  // the fixed fields, then the two-byte ones
  std::size_t got_ = 0;           // bytes of the current fixed-length field
  std::uint8_t flags_ = 0;
  std::size_t extra_left_ = 0;
  std::uint32_t crc_ = 0;  // of the header's bytes before its CRC
};
