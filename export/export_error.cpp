// The wording of pav-export's errors; see export_error.h.
#include "export/export_error.h"

#include "platform/error_text.h"

namespace {

// A write leaves the switch by its break and shares the final return, so every path yields a word.
const char* verb(IoOperation operation) {
  switch (operation) {
    case IoOperation::kOpen:
      return "open";
    case IoOperation::kRead:
      return "read";
    case IoOperation::kSyncFolder:
      return "sync the folder of";
    case IoOperation::kRemove:
      return "remove";
    case IoOperation::kWrite:
      break;
  }
  return "write";
}

}  // namespace

std::string error_line(const ExportError& error) {
  // Without a failed step in io, fault goes out unchanged, so it must already carry its own
  // "pav-export: ".
  if (!error.io) return error.fault;
  return "pav-export: cannot " + std::string(verb(error.io->operation)) + " " + error.io->name +
         ": " + error_text(error.io->error_number);
}
