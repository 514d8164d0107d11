// The Linux FileSystem: reading by file descriptor, and ReplacedFile; see
// linux_file_system.h.
#include "platform/linux_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/interrupted.h"
#include "platform/replaced_file.h"
#include "platform/write_descriptor.h"

// Offsets into a log can pass 2 GiB.
static_assert(sizeof(off_t) >= 8, "off_t must be 64 bits: build with _FILE_OFFSET_BITS=64");

namespace {

// "-" is standard input, opened as /dev/stdin is; "./-" names a file "-".
bool is_standard_input(const char* name) { return std::strcmp(name, "-") == 0; }

// A descriptor's file; a regular file is read from offset base on, where
// standard input stood when it was opened.
class DescriptorFile final : public InputFile {
 public:
  DescriptorFile(int descriptor, bool seekable, std::int64_t size, std::int64_t base = 0)
      : descriptor_(descriptor), seekable_(seekable), size_at_open_(size), base_(base) {}
  ~DescriptorFile() override { ::close(descriptor_); }
  DescriptorFile(const DescriptorFile&) = delete;
  DescriptorFile& operator=(const DescriptorFile&) = delete;

  bool seekable() const override { return seekable_; }
  std::int64_t size_at_open() const override { return size_at_open_; }

  ReadResult read_at(std::int64_t offset, char* buffer, std::size_t size) const override {
    return read_all(buffer, size, base_ + offset);
  }

  ReadResult read_next(char* buffer, std::size_t size) override {
    return read_all(buffer, size, -1);
  }

 private:
  // Reads until the buffer is full, the file ends or a read fails; at the
  // offset, or from the stream's position when offset is -1.
  ReadResult read_all(char* buffer, std::size_t size, std::int64_t offset) const {
    ReadResult result;
    while (result.got < size) {
      char* at = buffer + result.got;
      const std::size_t wanted = size - result.got;
      const ssize_t n = retry_interrupted([&] {
        return offset < 0 ? ::read(descriptor_, at, wanted)
                          : ::pread(descriptor_, at, wanted,
                                    static_cast<off_t>(offset) + static_cast<off_t>(result.got));
      });
      if (n < 0) {
        result.error = system_io_error(IoOperation::kRead, static_cast<SystemErrorCode>(errno));
        break;
      }
      if (n == 0) {
        result.at_end = true;
        break;
      }
      result.got += static_cast<std::size_t>(n);
    }
    return result;
  }

  int descriptor_;
  bool seekable_;
  std::int64_t size_at_open_;
  std::int64_t base_;
};

// Standard input that is a regular file is read from where its offset
// stands, as a stream would be: a descriptor of its own that shares the
// offset, read from there on. Anything else is opened as /dev/stdin.
Opened<InputFile> open_standard_input() {
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)) {
    const off_t here = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    const int descriptor = here >= 0 ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
    if (descriptor >= 0) {
      const std::int64_t left = info.st_size > here ? info.st_size - here : 0;
      return {std::make_unique<DescriptorFile>(descriptor, true, left, here), {}};
    }
  }
  const int descriptor = ::open("/dev/stdin", O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return {nullptr, system_io_error(IoOperation::kOpen, errno)};
  const bool regular = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
  return {std::make_unique<DescriptorFile>(descriptor, regular, regular ? info.st_size : 0), {}};
}

class LinuxReplacement final : public ReplacementFile {
 public:
  int open(const char* name) { return file_.open(name); }
  IoResult write(const void* data, std::size_t size) override {
    return failed_step(IoOperation::kWrite, file_.write(data, size));
  }
  IoResult commit() override { return failed_step(IoOperation::kWrite, file_.commit()); }
  IoResult folder_sync_error() const override {
    return failed_step(IoOperation::kSyncFolder, file_.folder_sync_error());
  }

 private:
  ReplacedFile file_;
};

}  // namespace

Opened<InputFile> LinuxFileSystem::open_for_reading(const char* name) {
  if (is_standard_input(name)) return open_standard_input();
  const int descriptor = ::open(name, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return {nullptr, system_io_error(IoOperation::kOpen, errno)};
  struct stat info {};
  const bool regular = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
  return {std::make_unique<DescriptorFile>(descriptor, regular, regular ? info.st_size : 0), {}};
}

Opened<ReplacementFile> LinuxFileSystem::open_replacement(const char* name) {
  auto file = std::make_unique<LinuxReplacement>();
  if (const int error_number = file->open(name); error_number != 0) {
    return {nullptr, failed_step(IoOperation::kOpen, error_number)};
  }
  return {std::move(file), {}};
}

namespace {

std::optional<FileStatus> status_of(int got, const struct stat& info) {
  if (got != 0) return std::nullopt;
  return FileStatus{S_ISREG(info.st_mode), static_cast<std::int64_t>(info.st_size),
                    static_cast<std::uint64_t>(info.st_dev),
                    static_cast<std::uint64_t>(info.st_ino), S_ISDIR(info.st_mode),
                    static_cast<std::int64_t>(info.st_mtime)};
}

}  // namespace

std::optional<FileStatus> LinuxFileSystem::status(const char* name) {
  struct stat info {};
  const int got = is_standard_input(name) ? ::fstat(STDIN_FILENO, &info) : ::stat(name, &info);
  return status_of(got, info);
}

IoResult LinuxFileSystem::remove(const char* name) {
  if (::unlink(name) != 0) return system_io_error(IoOperation::kRemove, errno);
  return std::nullopt;
}

IoResult LinuxFileSystem::link_new(const char* from, const char* to) {
  // link(2) takes no name that is there, a dangling symbolic link too.
  if (::link(from, to) != 0) return system_io_error(IoOperation::kWrite, errno);
  std::string folder(to);
  const std::size_t slash = folder.find_last_of('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return system_io_error(IoOperation::kSyncFolder, errno);
  const int synced = ::fsync(descriptor);
  const int sync_error = errno;
  ::close(descriptor);
  if (synced != 0) return system_io_error(IoOperation::kSyncFolder, sync_error);
  return std::nullopt;
}

std::optional<FileStatus> LinuxFileSystem::standard_output_status() {
  struct stat info {};
  return status_of(::fstat(STDOUT_FILENO, &info), info);
}

bool LinuxFileSystem::standard_output_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

IoResult LinuxFileSystem::write_standard_output(const char* data, std::size_t size) {
  return failed_step(IoOperation::kWrite, write_all_to(STDOUT_FILENO, data, size));
}

IoResult LinuxFileSystem::finish_standard_output() {
  const int copy = ::dup(STDOUT_FILENO);
  // After an interrupted close the descriptor is closed all the same.
  if (copy >= 0 && ::close(copy) != 0 && errno != EINTR) {
    return system_io_error(IoOperation::kWrite, errno);
  }
  return std::nullopt;
}
