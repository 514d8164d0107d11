// Sixteen bytes taken as one value, for the tests that look at a line
// sixteen bytes at a time. GCC and Clang compile each operation on it lane by
// lane, as single SIMD instructions where the machine has them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// Sixteen bytes as one value.
using Lanes = unsigned char __attribute__((vector_size(16)));
// What a comparison of Lanes gives: each lane all ones where it holds.
using LaneMask = decltype(std::declval<Lanes>() < std::declval<Lanes>());
constexpr std::size_t kLaneCount = sizeof(Lanes);

inline Lanes load_lanes(const void* p) {
  Lanes lanes;
  std::memcpy(&lanes, p, sizeof lanes);
  return lanes;
}

inline void store_lanes(char* p, Lanes lanes) { std::memcpy(p, &lanes, sizeof lanes); }

inline Lanes every_lane(unsigned char byte) { return Lanes{} + byte; }

inline bool all_lanes_set(LaneMask mask) {
  std::uint64_t half[2];
  std::memcpy(half, &mask, sizeof half);
  return (half[0] & half[1]) == ~std::uint64_t{0};
}

// One bit for each lane of mask, lane i in bit i: gathered by one SSE2
// instruction where there is one; else each lane keeps a weight of its own,
// and the weights of eight lanes add up, without a carry, to their bits.
inline unsigned lane_bits(LaneMask mask) {
#if defined(__SSE2__)
  using SignedLanes = char __attribute__((vector_size(16)));
  return static_cast<unsigned>(__builtin_ia32_pmovmskb128(reinterpret_cast<SignedLanes>(mask)));
#else
  constexpr Lanes kWeights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const Lanes weighted = reinterpret_cast<Lanes>(mask) & kWeights;
  std::uint64_t half[2];  // lanes 0 to 7 and 8 to 15
  std::memcpy(half, &weighted, sizeof half);
  constexpr std::uint64_t kSumIntoTopByte = 0x0101010101010101ull;
  return static_cast<unsigned>(half[0] * kSumIntoTopByte >> 56) |
         static_cast<unsigned>(half[1] * kSumIntoTopByte >> 56) << 8;
#endif
}

// The first lane of mask that is set, kLaneCount when none is. No branch:
// where a message stops differs from line to line and could not be foreseen.
inline std::size_t first_lane_set(LaneMask mask) {
  return static_cast<std::size_t>(std::countr_zero(lane_bits(mask) | 1u << kLaneCount));
}
