// Files held in memory; see memory_file_system.h.
#include "support/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Owns its copy of the bytes, so replacing or removing the file in the map leaves an open input
// unchanged.
class MemoryInput final : public InputFile {
 public:
  MemoryInput(std::string bytes, bool seekable) : bytes_(std::move(bytes)), seekable_(seekable) {}

  bool seekable() const override { return seekable_; }
  std::int64_t size_at_open() const override {
    // A stream reports 0 even though its length is known here.
    return seekable_ ? static_cast<std::int64_t>(bytes_.size()) : 0;
  }

  ReadResult read_at(std::int64_t offset, char* buffer, std::size_t size) const override {
    ReadResult result;
    // An offset past the end is brought back to it, so the subtraction below cannot wrap and the
    // read gets 0 bytes.
    const std::size_t from = std::min(static_cast<std::size_t>(offset), bytes_.size());
    result.got = std::min(size, bytes_.size() - from);
    std::memcpy(buffer, bytes_.data() + from, result.got);
    // Only a short read marks the end. Of 10 bytes, 4 asked for at offset 8 give 2 and at_end;
    // exactly 2 asked for there give 2 without it, and the next read gets 0 with it.
    result.at_end = result.got < size;
    return result;
  }

  ReadResult read_next(char* buffer, std::size_t size) override {
    const ReadResult result = read_at(static_cast<std::int64_t>(position_), buffer, size);
    // Moves on by what was got, not what was asked for, so the position never passes the end.
    position_ += result.got;
    return result;
  }

 private:
  std::string bytes_;
  bool seekable_;
  std::size_t position_ = 0;
};

class MemoryReplacement final : public ReplacementFile {
 public:
  MemoryReplacement(std::map<std::string, std::string>& files, std::string name)
      : files_(files), name_(std::move(name)) {}

  IoResult write(const void* data, std::size_t size) override {
    // Bytes gather here and reach the map only on commit; a replacement dropped before that leaves
    // its target as it was.
    bytes_.append(static_cast<const char*>(data), size);
    return std::nullopt;
  }

  IoResult commit() override {
    files_[name_] = std::move(bytes_);
    bytes_.clear();
    return std::nullopt;
  }

 private:
  // The file system's own map, which must outlive this object.
  std::map<std::string, std::string>& files_;
  std::string name_;
  std::string bytes_;
};

bool is_standard_input(const char* name) { return std::strcmp(name, "-") == 0; }

}  // namespace

Opened<InputFile> MemoryFileSystem::open_for_reading(const char* name) {
  // Tested before the map, so a file stored under "-" is not reached here. Each open starts again
  // at the first byte of standard_input.
  if (is_standard_input(name)) return {std::make_unique<MemoryInput>(standard_input, false), {}};
  const auto file = files.find(name);
  if (file == files.end()) return {nullptr, failed_step(IoOperation::kOpen, ENOENT)};
  return {std::make_unique<MemoryInput>(file->second, true), {}};
}

Opened<ReplacementFile> MemoryFileSystem::open_replacement(const char* name) {
  if (*name == '\0') return {nullptr, failed_step(IoOperation::kOpen, ENOENT)};
  return {std::make_unique<MemoryReplacement>(files, name), {}};
}

// Identities count up from 1 in the order names are first asked for. Entries are never erased, so
// size() + 1 is always unused; a missing file returns before it gets one.
std::optional<FileStatus> MemoryFileSystem::status(const char* name) {
  if (is_standard_input(name)) return FileStatus{false, 0, 0, 0, false, 0};
  const auto file = files.find(name);
  if (file == files.end()) return std::nullopt;
  // A name's identity is given when its status is first asked for and stays,
  // whatever files come and go around it.
  const auto [known, added] = identities_.try_emplace(name, identities_.size() + 1);
  const auto time = modified.find(name);
  return FileStatus{true, static_cast<std::int64_t>(file->second.size()), 1, known->second, false,
                    time == modified.end() ? 0 : time->second};
}

IoResult MemoryFileSystem::remove(const char* name) {
  if (files.erase(name) == 0) return failed_step(IoOperation::kRemove, ENOENT);
  // Otherwise a later file of the same name would take over the old time.
  modified.erase(name);
  return std::nullopt;
}

IoResult MemoryFileSystem::link_new(const char* from, const char* to) {
  if (files.count(from) == 0) return failed_step(IoOperation::kWrite, ENOENT);
  // An existing target is never overwritten.
  if (files.count(to) != 0) return failed_step(IoOperation::kWrite, EEXIST);
  // Copies the bytes, so later changes to one name do not show under the other.
  files[to] = files[from];
  if (modified.count(from) != 0) modified[to] = modified[from];
  return std::nullopt;
}

IoResult MemoryFileSystem::write_standard_output(const char* data, std::size_t size) {
  standard_output.append(data, size);
  return std::nullopt;
}
