// Reading pav.dat for the export, record by record: each record is checked
// as it is read, so the first bad one is reported at once, in constant memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calls/call_record.h"

enum class DatStep { kRecord, kEnd, kFault };

// One open pav.dat (or standard input for "-"), read in blocks. The error
// lines name the file as input_display_name gives it.
class DatReader {
 public:
  DatReader() = default;
  ~DatReader();
  DatReader(const DatReader&) = delete;
  DatReader& operator=(const DatReader&) = delete;

  // Opens the file. False, with error set to "pav-export: cannot open NAME:
  // REASON", or to the length line when a regular file's size is not a whole
  // number of records.
  bool open(const char* name, std::string& error);

  // The next record, checked: kRecord with record set, kEnd after the last
  // one, or kFault with error set to the line that says what is wrong (a bad
  // record, a length that is not a whole number of records, a failed read).
  DatStep next(CallRecord& record, std::string& error);

  // The 30 bytes of the record the last kRecord step gave.
  std::string_view record_bytes() const {
    return {block_.data() + at_ - kCallRecordSize, kCallRecordSize};
  }

 private:
  bool fill(std::string& error);

  int fd_ = -1;
  bool owns_fd_ = false;
  std::string name_;            // as the messages show it
  std::vector<char> block_;
  std::size_t at_ = 0, end_ = 0;  // unread bytes of the block
  std::uint64_t bytes_read_ = 0;
  std::size_t records_read_ = 0;
};

// The name to use in messages: "standard input" for "-".
std::string input_display_name(const char* name);
