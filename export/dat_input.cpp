// Reading and checking pav.dat; see dat_input.h.
#include "export/dat_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "calls/data_file.h"
#include "common/month_names.h"
#include "common/result_type.h"

namespace {

// Large enough that a whole pav.dat takes a handful of reads.
constexpr std::size_t kBlockSize = 64 * 1024;

std::string system_error(const char* what, std::string_view name, int error_number) {
  return "pav-export: " + std::string(what) + " " + std::string(name) + ": " +
         std::strerror(error_number);
}

std::string length_error(std::string_view name, std::uint64_t bytes) {
  return "pav-export: " + std::string(name) + ": " + std::to_string(bytes) +
         " bytes is not a whole number of 30-byte records";
}

// The first fault of a record, or an empty text when it has none.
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

std::string input_display_name(const char* name) {
  return std::strcmp(name, "-") == 0 ? "standard input" : name;
}

DatReader::~DatReader() {
  if (owns_fd_) ::close(fd_);
}

bool DatReader::open(const char* name, std::string& error) {
  name_ = input_display_name(name);
  if (std::strcmp(name, "-") == 0) {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      error = system_error("cannot open", name_, errno);
      return false;
    }
    owns_fd_ = true;
  }
  struct stat status {};
  const bool regular = ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
  // A regular file's length is known before its first record is read.
  if (regular && status.st_size % kCallRecordSize != 0) {
    error = length_error(name_, static_cast<std::uint64_t>(status.st_size));
    return false;
  }
  block_.resize(kBlockSize);
  return true;
}

bool DatReader::fill(std::string& error) {
  // Keep the start of a record cut by the end of the block.
  std::memmove(block_.data(), block_.data() + at_, end_ - at_);
  end_ -= at_;
  at_ = 0;
  while (end_ < block_.size()) {
    const ssize_t got = ::read(fd_, block_.data() + end_, block_.size() - end_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = system_error("cannot read", name_, errno);
      return false;
    }
    if (got == 0) break;
    end_ += static_cast<std::size_t>(got);
    bytes_read_ += static_cast<std::uint64_t>(got);
    if (end_ - at_ >= kCallRecordSize) break;
  }
  return true;
}

DatStep DatReader::next(CallRecord& record, std::string& error) {
  if (end_ - at_ < kCallRecordSize) {
    if (!fill(error)) return DatStep::kFault;
    if (end_ == 0) return DatStep::kEnd;
    if (end_ < kCallRecordSize) {
      error = length_error(name_, bytes_read_);
      return DatStep::kFault;
    }
  }
  if (!checked_record(block_.data() + at_, name_, records_read_, record, error)) {
    return DatStep::kFault;
  }
  at_ += kCallRecordSize;
  ++records_read_;
  return DatStep::kRecord;
}
