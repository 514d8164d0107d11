// Writing the export; see output_target.h.
#include "export/output_target.h"

#include <cerrno>

namespace {

// A failure in export's words: memory that ran out is said so; any other
// failure to open or write the output is one to write it.
std::optional<ExportError> in_export_words(const IoResult& error) {
  if (!error) return std::nullopt;
  if (error->operation == IoOperation::kSyncFolder) return ExportError{error, {}};
  if (error->error_number == ENOMEM) return ExportError{{}, "pav-export: out of memory"};
  return ExportError{IoError{IoOperation::kWrite, error->name, error->error_number}, {}};
}

}  // namespace

std::optional<ExportError> OutputTarget::open(const std::string& name) {
  if (is_standard_output(name)) {
    out_.open_standard_output();
    return std::nullopt;
  }
  return in_export_words(out_.open(name));
}

std::optional<ExportError> OutputTarget::write(std::string_view bytes) {
  out_.write(bytes);
  return in_export_words(out_.error());
}

std::optional<ExportError> OutputTarget::commit() { return in_export_words(out_.commit()); }
