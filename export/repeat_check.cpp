// Telling the records that repeat an earlier input; see repeat_check.h.
#include "export/repeat_check.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A 64-bit hash of the bytes: each 8-byte word folded in with a multiply and
// a shift, then a final mix, so that records differing in one bit differ in
// about half the bits of their hashes.
std::uint64_t record_hash(std::string_view bytes) {
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ bytes.size();
  for (std::size_t at = 0; at < bytes.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, std::min<std::size_t>(8, bytes.size() - at));
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9u;
    hash ^= hash >> 31;
  }
  hash = (hash ^ (hash >> 30)) * 0x94D049BB133111EBu;
  hash ^= hash >> 31;
  return hash == 0 ? 1 : hash;  // 0 marks an empty slot
}

}  // namespace

std::optional<std::uint32_t> RepeatCheck::earlier_input(std::string_view bytes,
                                                        std::uint32_t file, bool remember) {
  if (hashes_.empty()) {
    if (!remember) return std::nullopt;
    grow();
  }
  const std::uint64_t hash = record_hash(bytes);
  const std::size_t mask = hashes_.size() - 1;
  std::size_t slot = static_cast<std::size_t>(hash) & mask;
  for (; hashes_[slot] != 0; slot = (slot + 1) & mask) {
    if (hashes_[slot] == hash) {
      if (inputs_[slot] < file) return inputs_[slot];
      return std::nullopt;
    }
  }
  if (!remember) return std::nullopt;
  hashes_[slot] = hash;
  inputs_[slot] = file;
  // At most three quarters full, so a probe ends soon.
  if (++used_ * 4 > hashes_.size() * 3) grow();
  return std::nullopt;
}

void RepeatCheck::grow() {
  std::vector<std::uint64_t> hashes(hashes_.empty() ? 1024 : hashes_.size() * 2, 0);
  std::vector<std::uint32_t> inputs(hashes.size());
  const std::size_t mask = hashes.size() - 1;
  for (std::size_t i = 0; i < hashes_.size(); ++i) {
    if (hashes_[i] == 0) continue;
    std::size_t slot = static_cast<std::size_t>(hashes_[i]) & mask;
    while (hashes[slot] != 0) slot = (slot + 1) & mask;
    hashes[slot] = hashes_[i];
    inputs[slot] = inputs_[i];
  }
  hashes_ = std::move(hashes);
  inputs_ = std::move(inputs);
}

std::vector<std::string> repeat_warnings(const std::string& name, std::size_t records,
                                         const std::vector<std::size_t>& repeats,
                                         const std::vector<std::string>& names) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < repeats.size(); ++i) {
    if (repeats[i] == 0) continue;
    lines.push_back("pav-export: " + name + ": " + std::to_string(repeats[i]) + " of " +
                    std::to_string(records) + " records repeat " + names[i] + "; counted once");
  }
  return lines;
}
