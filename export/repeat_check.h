// Telling the records that repeat an earlier input: the same 30 bytes read
// from two files (a file named twice, a log read again, a pav.dat archived
// twice) stand for the same attempts, so the later copy is left out; so do
// the same rows of two histories, by a key of their own (history_key.h).
// Each record remembered is kept whole, its bytes one after another in the
// order read, and found again through an open-addressing table of 8-byte
// slots (32 bits of the record's hash beside its place among the records)
// kept at most three quarters full; a record is a repeat only when all its
// bytes are those of a record remembered. A record held twice is kept once:
// for pav.dat, 30 bytes and 10.7 to 21.3 bytes of table a distinct record,
// 41 to 52 bytes in all (a year of full pav.dat files, 365 of 32767
// records, 12.0 million, takes about 490 MB).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calls/call_record.h"

class RepeatCheck {
 public:
  static constexpr std::size_t kRecordBytes = kCallRecordSize;

  // Records of key_bytes bytes each: pav.dat's 30, or the key of a row of
  // a history.
  explicit RepeatCheck(std::size_t key_bytes = kRecordBytes) : key_bytes_(key_bytes) {}

  // The record's bytes (key_bytes of them) read from input number file (from 0, in the order
  // given, each input's records before the next's): the earlier input that
  // held the same bytes, or nothing, and then the record is remembered as
  // one of this input when remember is true. Records repeated within one
  // input are not repeats: each stands for its own attempts.
  std::optional<std::uint32_t> earlier_input(std::string_view bytes, std::uint32_t file,
                                             bool remember);

  // Makes room for records to be remembered without growing on the way.
  void reserve(std::size_t records);

 private:
  struct Slot {
    std::uint32_t hash;    // 32 bits of the record's hash, where it is placed
    std::uint32_t record;  // its place among the records, from 1; 0 for an empty slot
  };
  // The input whose records begin at record number first.
  struct InputStart {
    std::uint32_t first;
    std::uint32_t input;
  };

  std::string_view record(std::uint32_t number) const;
  std::uint32_t input_of(std::uint32_t number) const;
  void remember(std::string_view bytes, std::uint32_t file, std::size_t at, std::uint32_t hash);
  void rehash(std::size_t slots);

  std::size_t key_bytes_;
  std::vector<Slot> slots_;
  std::string records_;  // the bytes of every record remembered
  std::vector<InputStart> starts_;
  std::size_t used_ = 0;
};

// The warning lines of one input once it has been read: per earlier input
// whose records it repeats, "pav-export: NAME: N of M records repeat
// EARLIER; counted once", in the order of the earlier inputs. repeats[i] is
// the count of records first held by input i; names as the messages show them.
std::vector<std::string> repeat_warnings(const std::string& name, std::size_t records,
                                         const std::vector<std::size_t>& repeats,
                                         const std::vector<std::string>& names);
