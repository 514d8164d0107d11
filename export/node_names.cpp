// The nodes the records name; see node_names.h.
#include "export/node_names.h"

#include "export/dat_input.h"

namespace {

// Wants the address of every record of the input; the bytes of the
// records kept in held when it is to be held.
std::optional<ExportError> want_addresses(FileSystem& files, const std::string& input,
                                          NodeDirectory& directory, std::string* held) {
  DatReader reader;
  if (std::optional<ExportError> error = reader.open(files, input.c_str())) return error;
  CallRecord record;
  DatStep step;
  while ((step = reader.next(record)) == DatStep::kRecord) {
    directory.want(record.zone, record.net, record.node);
    if (held != nullptr) *held += reader.record_bytes();
  }
  if (step == DatStep::kFault) return reader.error();
  return std::nullopt;
}

}  // namespace

std::optional<ExportError> name_the_nodes(FileSystem& files, const std::vector<std::string>& inputs,
                                          const std::vector<std::string>& nodelists,
                                          NamedNodes& named, std::vector<std::string>& warnings) {
  named.held.assign(inputs.size(), std::nullopt);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::optional<FileStatus> status = files.status(inputs[i].c_str());
    const bool hold = inputs[i] == "-" || !status || !status->regular;
    std::string bytes;
    if (std::optional<ExportError> error =
            want_addresses(files, inputs[i], named.directory, hold ? &bytes : nullptr)) {
      return error;
    }
    if (hold) named.held[i] = std::move(bytes);
  }
  for (const std::string& nodelist : nodelists) {
    if (std::optional<ExportError> error =
            read_nodelist(files, nodelist.c_str(), named.directory, warnings)) {
      return error;
    }
  }
  return std::nullopt;
}

FileSystem& second_reading(FileSystem& files, NamedNodes* named, std::size_t input,
                           const std::string& name, MemoryFileSystem& memory) {
  if (named == nullptr || !named->held[input]) return files;
  // Under the name as given, so that its messages name it as before.
  memory.files.clear();
  memory.standard_input.clear();
  std::string& bytes = name == "-" ? memory.standard_input : memory.files[name];
  bytes = std::move(*named->held[input]);
  named->held[input].reset();
  return memory;
}
