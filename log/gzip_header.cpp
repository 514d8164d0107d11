// Reading a gzip member's header as its bytes come.
#include "log/gzip_header.h"

#include <cstring>

namespace {

constexpr unsigned char kId1 = 0x1f;
constexpr unsigned char kId2 = 0x8b;
constexpr unsigned char kDeflate = 8;
constexpr std::uint8_t kHeaderCrc = 0x02;
constexpr std::uint8_t kExtra = 0x04;
constexpr std::uint8_t kName = 0x08;
constexpr std::uint8_t kComment = 0x10;
constexpr std::uint8_t kReserved = 0xe0;

}  // namespace

// The bytes in fixed_ may stay, since with got_ at 0 the next field overwrites them before they
// are read.
void GzipHeader::start() {
  field_ = Field::kFixed;
  got_ = 0;
  flags_ = 0;
  extra_left_ = 0;
  crc_ = 0;
}

// The cases fall through in the order the fields have in the header, so the search begins just
// behind the given field and stops at the first one flagged. With flags 0x0a, kFixed leads to
// kName, kName to kCrc, and kCrc to kWhole.
GzipHeader::Field GzipHeader::after(Field field) const {
  switch (field) {
    case Field::kFixed:
      if ((flags_ & kExtra) != 0) return Field::kExtraLength;
      [[fallthrough]];
    case Field::kExtraLength:
    case Field::kExtra:
      if ((flags_ & kName) != 0) return Field::kName;
      [[fallthrough]];
    case Field::kName:
      if ((flags_ & kComment) != 0) return Field::kComment;
      [[fallthrough]];
    case Field::kComment:
      if ((flags_ & kHeaderCrc) != 0) return Field::kCrc;
      [[fallthrough]];
    case Field::kCrc:
    case Field::kWhole:
      break;
  }
  return Field::kWhole;
}

bool GzipHeader::take_fixed(const unsigned char*& in, std::size_t& in_size, unsigned char* into,
                            std::size_t size) {
  const std::size_t wanted = size - got_;
  const std::size_t taken = wanted < in_size ? wanted : in_size;
  std::memcpy(into + got_, in, taken);
  in += taken;
  in_size -= taken;
  got_ += taken;
  if (got_ < size) return false;
  // Cleared here so that the next fixed-length field starts at its first byte; until then got_
  // carries the position from one read to the next.
  got_ = 0;
  return true;
}

bool GzipHeader::take_to_zero(const unsigned char*& in, std::size_t& in_size) {
  const void* zero = std::memchr(in, 0, in_size);
  // The zero byte belongs to the field and is taken with it; without one, all the input is.
  const std::size_t taken =
      zero != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - in) + 1
                      : in_size;
  in += taken;
  in_size -= taken;
  return zero != nullptr;
}

GzipHeader::Read GzipHeader::read(const unsigned char*& in, std::size_t& in_size) {
  // The CRC covers every byte before the header's own CRC field.
  const unsigned char* uncounted = in;
  const auto count = [&] {
    crc_ = crc32_(crc_, uncounted, static_cast<std::size_t>(in - uncounted));
    uncounted = in;
  };
  while (field_ != Field::kWhole && in_size > 0) {
    switch (field_) {
      case Field::kFixed:
        if (!take_fixed(in, in_size, fixed_, sizeof fixed_)) break;
        flags_ = fixed_[3];
        if (fixed_[0] != kId1 || fixed_[1] != kId2 || fixed_[2] != kDeflate ||
            (flags_ & kReserved) != 0) {
          return Read::kBad;
        }
        field_ = after(Field::kFixed);
        break;
      case Field::kExtraLength:
        if (!take_fixed(in, in_size, fixed_, 2)) break;
        // The length is little-endian: bytes 0x05 0x01 give 261.
        extra_left_ = static_cast<std::size_t>(fixed_[0] | fixed_[1] << 8);
        // An empty extra field is passed over at once. Waiting in kExtra would need one more input
        // byte to leave it, and a header ending here would be reported as kMore.
        field_ = extra_left_ > 0 ? Field::kExtra : after(Field::kExtra);
        break;
      case Field::kExtra: {
        const std::size_t taken = extra_left_ < in_size ? extra_left_ : in_size;
        in += taken;
        in_size -= taken;
        extra_left_ -= taken;
        if (extra_left_ == 0) field_ = after(Field::kExtra);
        break;
      }
      case Field::kName:
      case Field::kComment:
        if (take_to_zero(in, in_size)) field_ = after(field_);
        break;
      case Field::kCrc:
        // At the field's first byte, the bytes taken before it in this call enter the CRC. When a
        // read cut the field after one byte, got_ is 1 and they were counted already.
        if (got_ == 0) count();
        // Null keeps the field's own two bytes out of the count after the loop.
        uncounted = nullptr;
        if (!take_fixed(in, in_size, fixed_, 2)) break;
        // The header stores only the low 16 bits of the CRC-32, low byte first.
        if ((static_cast<std::uint32_t>(fixed_[0]) | static_cast<std::uint32_t>(fixed_[1]) << 8) !=
            (crc_ & 0xffff)) {
          return Read::kBad;
        }
        field_ = Field::kWhole;
        break;
      case Field::kWhole:
        break;
    }
  }
  // The flags may be unknown yet: every byte before the CRC field counts.
  if (uncounted != nullptr) count();
  return field_ == Field::kWhole ? Read::kWhole : Read::kMore;
}
