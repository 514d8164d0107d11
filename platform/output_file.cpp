// The checked writes of the outputs; see output_file.h.
#include "platform/output_file.h"

#include <cerrno>
#include <utility>

// Sends output through a FileSystem to a replacement file or to standard output, with failures
// gathered by fail into error_. An open comes first, then the writes, then one commit; write
// returns nothing, so its failure shows only in error() or commit.
IoResult OutputFile::open(const std::string& name) {
  name_ = name;
  Opened<ReplacementFile> opened = files_.open_replacement(name_.c_str());
  if (opened.file == nullptr) {
    fail(std::move(opened.error));
  } else {
    file_ = std::move(opened.file);
  }
  return error_;
}

void OutputFile::open_standard_output() {
  name_ = "standard output";
  standard_output_ = true;
}

// An empty failure records nothing but still drops file_, so commit can pass on the folder sync's
// result unchecked.
void OutputFile::fail(IoResult failure) {
  if (!error_ && failure) {
    error_ = std::move(failure);
    error_->name = name_;
  }
  file_.reset();
}

void OutputFile::write(std::string_view bytes) {
  // Empty bytes return before the check for an open file, so they never cause EBADF.
  if (error_ || bytes.empty()) return;
  if (!standard_output_ && file_ == nullptr) return fail(failed_step(IoOperation::kWrite, EBADF));
  IoResult failure = standard_output_ ? files_.write_standard_output(bytes.data(), bytes.size())
                                      : file_->write(bytes.data(), bytes.size());
  if (failure) fail(std::move(failure));
}

IoResult OutputFile::commit() {
  if (error_) return error_;
  // Also met by a second commit of a named file, since the first resets file_.
  if (!standard_output_ && file_ == nullptr) {
    fail(failed_step(IoOperation::kWrite, EBADF));
    return error_;
  }
  if (standard_output_) {
    if (IoResult failure = files_.finish_standard_output()) fail(std::move(failure));
    return error_;
  }
  if (IoResult failure = file_->commit()) {
    fail(std::move(failure));
  } else {
    in_place_ = true;
    // The new file is in place all the same; the failure still says so.
    fail(file_->folder_sync_error());
  }
  file_.reset();
  return error_;
}
