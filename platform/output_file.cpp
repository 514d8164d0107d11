// The checked writes of the outputs; see output_file.h.
#include "platform/output_file.h"

#include <cerrno>
#include <utility>

IoResult OutputFile::open(const std::string& name) {
  name_ = name;
  Opened<ReplacementFile> opened = files_.open_replacement(name_.c_str());
  if (opened.file == nullptr) {
    fail(IoOperation::kOpen, opened.error_number);
  } else {
    file_ = std::move(opened.file);
  }
  return error_;
}

void OutputFile::open_standard_output() {
  name_ = "standard output";
  standard_output_ = true;
}

void OutputFile::fail(IoOperation operation, int error_number) {
  if (!error_) error_ = IoError{operation, name_, error_number};
  file_.reset();
}

void OutputFile::write(std::string_view bytes) {
  if (error_ || bytes.empty()) return;
  if (!standard_output_ && file_ == nullptr) return fail(IoOperation::kWrite, EBADF);
  const int error_number = standard_output_
                               ? files_.write_standard_output(bytes.data(), bytes.size())
                               : file_->write(bytes.data(), bytes.size());
  if (error_number != 0) fail(IoOperation::kWrite, error_number);
}

IoResult OutputFile::commit() {
  if (error_) return error_;
  if (!standard_output_ && file_ == nullptr) {
    fail(IoOperation::kWrite, EBADF);
    return error_;
  }
  if (standard_output_) {
    if (const int error_number = files_.finish_standard_output(); error_number != 0) {
      fail(IoOperation::kWrite, error_number);
    }
    return error_;
  }
  if (const int error_number = file_->commit(); error_number != 0) {
    fail(IoOperation::kWrite, error_number);
  } else {
    in_place_ = true;
    if (const int sync_error = file_->folder_sync_error(); sync_error != 0) {
      error_ = IoError{IoOperation::kSyncFolder, name_, sync_error};
    }
  }
  file_.reset();
  return error_;
}
