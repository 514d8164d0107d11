// Telling the records that repeat an earlier input; see repeat_check.h.
#include "export/repeat_check.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <utility>

namespace {

// A hash of the bytes: each 8-byte word folded in with a multiply and a
// shift, then a final mix, so that records differing in one bit differ in
// about half the bits of their hashes. It only places a record in the table;
// the bytes themselves decide whether two records are the same.
std::uint32_t record_hash(std::string_view bytes) {
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ bytes.size();
  for (std::size_t at = 0; at < bytes.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, std::min<std::size_t>(8, bytes.size() - at));
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9u;
    hash ^= hash >> 31;
  }
  hash = (hash ^ (hash >> 30)) * 0x94D049BB133111EBu;
  return static_cast<std::uint32_t>(hash >> 32);
}

}  // namespace

std::optional<std::uint32_t> RepeatCheck::earlier_input(std::string_view bytes,
                                                        std::uint32_t file, bool remember) {
  if (slots_.empty()) {
    if (!remember) return std::nullopt;
    reserve(1);
  }
  const std::uint32_t hash = record_hash(bytes);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  for (; slots_[at].record != 0; at = (at + 1) & mask) {
    if (slots_[at].hash == hash && record(slots_[at].record) == bytes) {
      const std::uint32_t input = input_of(slots_[at].record);
      if (input < file) return input;
      return std::nullopt;
    }
  }
  if (remember) this->remember(bytes, file, at, hash);
  return std::nullopt;
}

void RepeatCheck::reserve(std::size_t records) {
  // At most three quarters full, so a probe ends soon.
  std::size_t slots = 1024;
  while (slots / 4 * 3 < records) slots *= 2;
  if (slots > slots_.size()) rehash(slots);
  records_.reserve(records * key_bytes_);
}

std::string_view RepeatCheck::record(std::uint32_t number) const {
  return std::string_view(records_).substr((number - 1) * key_bytes_, key_bytes_);
}

std::uint32_t RepeatCheck::input_of(std::uint32_t number) const {
  const auto after = std::upper_bound(
      starts_.begin(), starts_.end(), number,
      [](std::uint32_t wanted, const InputStart& start) { return wanted < start.first; });
  return std::prev(after)->input;
}

// Keeps the record as one of input file, in the empty slot at.
void RepeatCheck::remember(std::string_view bytes, std::uint32_t file, std::size_t at,
                           std::uint32_t hash) {
  const std::size_t number = records_.size() / key_bytes_ + 1;
  if (number > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  if (starts_.empty() || starts_.back().input != file) {
    starts_.push_back(InputStart{static_cast<std::uint32_t>(number), file});
  }
  records_.append(bytes);
  slots_[at] = Slot{hash, static_cast<std::uint32_t>(number)};
  if (++used_ * 4 > slots_.size() * 3) rehash(slots_.size() * 2);
}

void RepeatCheck::rehash(std::size_t size) {
  std::vector<Slot> slots(size, Slot{0, 0});
  const std::size_t mask = size - 1;
  for (const Slot& slot : slots_) {
    if (slot.record == 0) continue;
    std::size_t at = slot.hash & mask;
    while (slots[at].record != 0) at = (at + 1) & mask;
    slots[at] = slot;
  }
  slots_ = std::move(slots);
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
