// Telling the records that repeat an earlier input file: the same 30 bytes
// read from two files (a file named twice, a log read again, a pav.dat
// archived twice) stand for the same attempts, so the later copy is left
// out. Only a 64-bit hash of each record is kept, with the input that first
// held it, in an open-addressing table kept at most three quarters full:
// 12 bytes a slot (the hash and the input side by side, one cache line to
// look at), 16 to 32 bytes a record remembered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RepeatCheck {
 public:
  // The record's bytes read from input number file (from 0, in the order
  // given): the earlier input that held the same bytes, or nothing, and then
  // the record is remembered as one of this input when remember is true.
  // Records repeated within one input are not repeats: each stands for its
  // own attempts.
  std::optional<std::uint32_t> earlier_input(std::string_view bytes, std::uint32_t file,
                                             bool remember);

  // Makes room for records to be remembered without growing on the way.
  void reserve(std::size_t records);

 private:
  struct Slot {
    std::uint32_t hash_low, hash_high;  // 0 and 0 for an empty slot
    std::uint32_t input;                // the input that first held the record
    std::uint64_t hash() const { return std::uint64_t{hash_high} << 32 | hash_low; }
  };

  void rehash(std::size_t slots);

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

// The warning lines of one input once it has been read: per earlier input
// whose records it repeats, "pav-export: NAME: N of M records repeat
// EARLIER; counted once", in the order of the earlier inputs. repeats[i] is
// the count of records first held by input i; names as the messages show them.
std::vector<std::string> repeat_warnings(const std::string& name, std::size_t records,
                                         const std::vector<std::size_t>& repeats,
                                         const std::vector<std::string>& names);
