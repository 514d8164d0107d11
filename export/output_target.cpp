// Writing the export; see output_target.h.
#include "export/output_target.h"

#include <cerrno>
#include <utility>


ExportError OutputTarget::failure(int error_number) const {
  if (error_number == ENOMEM) return ExportError{{}, "pav-export: out of memory"};
  return ExportError{
      IoError{IoOperation::kWrite, name_.empty() ? std::string("standard output") : name_,
              error_number},
      {}};
}

std::optional<ExportError> OutputTarget::open(const std::string& name) {
  name_ = is_standard_output(name) ? std::string() : name;
  if (name_.empty()) return std::nullopt;
  Opened<ReplacementFile> opened = files_.open_replacement(name_.c_str());
  if (opened.file == nullptr) return failure(opened.error_number);
  file_ = std::move(opened.file);
  return std::nullopt;
}

std::optional<ExportError> OutputTarget::write(std::string_view bytes) {
  const int failed = file_ != nullptr ? file_->write(bytes.data(), bytes.size())
                                      : files_.write_standard_output(bytes.data(), bytes.size());
  if (failed != 0) return failure(failed);
  return std::nullopt;
}

std::optional<ExportError> OutputTarget::commit() {
  if (file_ == nullptr) return std::nullopt;
  if (const int failed = file_->commit(); failed != 0) return failure(failed);
  if (const int failed = file_->folder_sync_error(); failed != 0) {
    return ExportError{IoError{IoOperation::kSyncFolder, name_, failed}, {}};
  }
  return std::nullopt;
}
