// A build without SQLite: no histories. The command line refuses the
// options that need one before any of this is reached.
#include "export/history.h"

struct HistoryReader::Query {};

bool history_supported() { return false; }

std::optional<ExportError> add_to_history(FileSystem&, const std::string& database,
                                          std::time_t, const std::optional<IsoDate>&,
                                          const std::vector<std::string>&,
                                          const std::vector<std::string>&,
                                          std::vector<std::string>&) {
  return ExportError{{}, "pav-export: " + database + ": this pav-export keeps no histories"};
}

HistoryReader::HistoryReader() = default;
HistoryReader::~HistoryReader() = default;

std::optional<ExportError> HistoryReader::open(const std::string& name,
                                               const std::optional<IsoDate>&,
                                               const std::optional<IsoDate>&) {
  return ExportError{{}, "pav-export: " + name + ": this pav-export reads no histories"};
}

DatStep HistoryReader::next(HistoryRow&) { return DatStep::kEnd; }
