// Reading pav.dat for the export, record by record: each record is checked
// as it is read, so the first bad one is reported at once, in constant memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calls/call_record.h"
#include "export/export_error.h"
#include "platform/file_system.h"

enum class DatStep { kRecord, kEnd, kFault };

// One open pav.dat (or standard input for "-"), read in blocks. The error
// lines name the file as input_display_name gives it.
class DatReader {
 public:
  // Opens the file. The error when it cannot be opened, or the length line
  // when a regular file's size is not a whole number of records.
  std::optional<ExportError> open(FileSystem& files, const char* name);
  // Takes the file opened under the name, or the errno of why it could not be.
  std::optional<ExportError> open(Opened<InputFile> opened, const char* name);

  // The next record, checked: kRecord with record set, kEnd after the last
  // one, or kFault with error() saying what is wrong (a bad record, a length
  // that is not a whole number of records, a failed read).
  DatStep next(CallRecord& record);

  // What went wrong, once next() gave kFault.
  const ExportError& error() const { return error_; }

  // The 30 bytes of the record the last kRecord step gave.
  std::string_view record_bytes() const {
    return {block_.data() + at_ - kCallRecordSize, kCallRecordSize};
  }

 private:
  bool fill();

  std::unique_ptr<InputFile> file_;
  ExportError error_;
  bool read_failed_ = false;  // error_ holds the failed read, told once the block is used
  std::string name_;            // as the messages show it
  std::vector<char> block_;
  std::size_t at_ = 0, end_ = 0;  // unread bytes of the block
  std::uint64_t bytes_read_ = 0;
  std::size_t records_read_ = 0;
};

// The name to use in messages: "standard input" for "-".
std::string input_display_name(const char* name);

// True when the file is a regular file that begins as an SQLite database
// does ("SQLite format 3" and a NUL): an input that is a history, not a
// pav.dat. Streams are not looked at: their bytes can be read only once.
bool begins_as_sqlite(FileSystem& files, const std::string& name);

// The first fault of a decoded record, or an empty text when it has none.
std::string record_fault(const CallRecord& record);
