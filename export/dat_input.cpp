// Reading and checking pav.dat; see dat_input.h.
#include "export/dat_input.h"

#include <cstring>
#include <utility>

#include "calls/data_file.h"
#include "common/month_names.h"
#include "common/result_type.h"

namespace {

// Large enough that a whole pav.dat takes a handful of reads.
constexpr std::size_t kBlockSize = 64 * 1024;

std::string length_error(std::string_view name, std::uint64_t bytes) {
  return "pav-export: " + std::string(name) + ": " + std::to_string(bytes) +
         " bytes is not a whole number of 30-byte records";
}

}  // namespace

std::string record_fault(const CallRecord& record) {
  if (record.result < 0 || record.result >= kResultTypeCount) {
    return "result " + std::to_string(record.result) + " is outside 0 to 7";
  }
  if (record.start.month >= kMonthNameCount) {
    return "month " + std::to_string(record.start.month) + " is outside 0 to 12";
  }
  if (record.count < 1) return "count " + std::to_string(record.count) + " is below 1";
  return {};
}

namespace {

// Decodes and checks record number index (from 0); false with error set.
bool checked_record(const char* bytes, std::string_view name, std::size_t index,
                    CallRecord& record, std::string& error) {
  std::uint8_t raw[kCallRecordSize];
  std::memcpy(raw, bytes, kCallRecordSize);
  record = decode_call_record(raw);
  const std::string fault = record_fault(record);
  if (fault.empty()) return true;
  error = "pav-export: " + std::string(name) + ": record " + std::to_string(index + 1) + ": " +
          fault;
  return false;
}

}  // namespace

bool begins_as_sqlite(FileSystem& files, const std::string& name) {
  static constexpr char kHeader[16] = "SQLite format 3";  // and its NUL
  if (name == "-") return false;
  const std::optional<FileStatus> status = files.status(name.c_str());
  if (!status || !status->regular) return false;
  // Through the file system, which takes the name as the user gave it (UTF-8
  // on Windows too, where the C library's fopen would not).
  const Opened<InputFile> opened = files.open_for_reading(name.c_str());
  if (opened.file == nullptr || !opened.file->seekable()) return false;
  char head[16];
  const ReadResult read = opened.file->read_at(0, head, sizeof head);
  return read.got == sizeof head && std::memcmp(head, kHeader, sizeof head) == 0;
}

std::string input_display_name(const char* name) {
  return std::strcmp(name, "-") == 0 ? "standard input" : name;
}

std::optional<ExportError> DatReader::open(FileSystem& files, const char* name) {
  return open(files.open_for_reading(name), name);
}

std::optional<ExportError> DatReader::open(Opened<InputFile> opened, const char* name) {
  name_ = input_display_name(name);
  if (opened.file == nullptr) {
    return ExportError{IoError{IoOperation::kOpen, name_, opened.error->error_number}, {}};
  }
  file_ = std::move(opened.file);
  // A regular file's length is known before its first record is read.
  if (file_->seekable() && file_->size_at_open() % kCallRecordSize != 0) {
    return ExportError{{}, length_error(name_, static_cast<std::uint64_t>(file_->size_at_open()))};
  }
  block_.resize(kBlockSize);
  return std::nullopt;
}

bool DatReader::fill() {
  // Keep the start of a record cut by the end of the block.
  std::memmove(block_.data(), block_.data() + at_, end_ - at_);
  end_ -= at_;
  at_ = 0;
  if (read_failed_) return false;
  const ReadResult read = file_->read_next(block_.data() + end_, block_.size() - end_);
  end_ += read.got;
  bytes_read_ += read.got;
  if (read.failed()) {
    error_ = ExportError{IoError{IoOperation::kRead, name_, read.error->error_number}, {}};
    read_failed_ = true;
    // The whole records read before the failure are given first.
    return end_ - at_ >= kCallRecordSize;
  }
  return true;
}

DatStep DatReader::next(CallRecord& record) {
  if (end_ - at_ < kCallRecordSize) {
    if (!fill()) return DatStep::kFault;
    if (end_ == 0) return DatStep::kEnd;
    if (end_ < kCallRecordSize) {
      error_ = ExportError{{}, length_error(name_, bytes_read_)};
      return DatStep::kFault;
    }
  }
  if (std::string fault; !checked_record(block_.data() + at_, name_, records_read_, record, fault)) {
    error_ = ExportError{{}, std::move(fault)};
    return DatStep::kFault;
  }
  at_ += kCallRecordSize;
  ++records_read_;
  return DatStep::kRecord;
}
