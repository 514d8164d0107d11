// The nodes the records name; see node_names.h.
#include "export/node_names.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "export/dat_input.h"

namespace {

// An input's records held in memory, read again as the stream they came
// from: in order, to their end.
class HeldInput final : public InputFile {
 public:
  explicit HeldInput(std::string bytes) : bytes_(std::move(bytes)) {}

  bool seekable() const override { return false; }
  std::int64_t size_at_open() const override { return 0; }
  // A stream is read in order alone.
  ReadResult read_at(std::int64_t, char*, std::size_t) const override {
    ReadResult result;
    result.error = IoError{IoOperation::kRead, {}, ESPIPE};
    return result;
  }
  ReadResult read_next(char* buffer, std::size_t size) override {
    ReadResult result;
    result.got = std::min(size, bytes_.size() - next_);
    std::memcpy(buffer, bytes_.data() + next_, result.got);
    next_ += result.got;
    result.at_end = result.got < size;
    return result;
  }

 private:
  std::string bytes_;
  std::size_t next_ = 0;  // the first byte not yet read
};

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

Opened<InputFile> second_reading(FileSystem& files, NamedNodes* named, std::size_t input,
                                 const std::string& name) {
  if (named == nullptr || !named->held[input]) return files.open_for_reading(name.c_str());
  auto held = std::make_unique<HeldInput>(std::move(*named->held[input]));
  named->held[input].reset();
  return {std::move(held), {}};
}
