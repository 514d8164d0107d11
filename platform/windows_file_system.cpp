// WindowsFileSystem: the FileSystem of Windows, in one place: names as
// UTF-16, Windows' error codes as the C runtime's errno values (errno_of, in
// io_error_windows.cpp), a file read at offsets (ReadFile with an OVERLAPPED
// offset, from several threads at once) or a pipe in order, what a name
// stands for (its kind, size, identity and modification time), removing a
// file, standard output, and the new files that replace their
// targets, which the system deletes if the program ends before they are
// renamed over the target. The Linux side is
// linux_file_system.cpp.
//
// Design. The temporary file is created in the target's folder and at once
// marked for deletion (a delete disposition on its handle), so however the
// program ends — an error, Ctrl+C, the console closed, TerminateProcess —
// the system removes it when the last handle closes. commit() writes the
// buffer, flushes the file to the disk, takes the mark off and renames the
// open file over the target in one step (the handle's rename with replace).
// The mark is off only between those two calls; the console's Ctrl+C,
// Ctrl+Break and close events wait for that step to end (the commit lock)
// before the program ends as it would have without the handler, so they
// never leave a temporary file behind. Only TerminateProcess in that
// moment can.
//
// A target that is a device (NUL, CON, a pipe) is written in place. The new
// file takes the attributes of the file it replaces (hidden, system, read
// only). Windows renames over no read-only file, so a read-only target loses
// that attribute just before the rename (and gets it back if the rename
// fails), and the new file gets it just after. The new file's security
// follows its folder, as any new file's does.
#include "platform/windows_file_system.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/mutex.h"
#include "platform/thread_annotations.h"
#include "platform/write_all.h"

namespace {

// The most bytes one call reads or writes; a longer request is split.
constexpr DWORD kLargestCall = 1u << 30;
constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kNameAttempts = 100;
// What a new file takes over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                  FILE_ATTRIBUTE_ARCHIVE;

// ---- Names and error numbers ----

// The name converted from the code page, or nothing when the bytes are not
// valid in it.
bool convert(UINT code_page, DWORD flags, const char* name, std::wstring& wide) {
  const int length = ::MultiByteToWideChar(code_page, flags, name, -1, nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<std::size_t>(length));
  if (::MultiByteToWideChar(code_page, flags, name, -1, wide.data(), length) != length) {
    return false;
  }
  wide.pop_back();  // the terminator, which the string keeps on its own
  return true;
}

// The name as UTF-16. Names reach the programs as UTF-8 (process.h);
// bytes that are not UTF-8 are taken in the ANSI code page, as the console
// would have given them.
std::wstring wide_name(const char* name) {
  std::wstring wide;
  if (!convert(CP_UTF8, MB_ERR_INVALID_CHARS, name, wide)) convert(CP_ACP, 0, name, wide);
  return wide;
}

int last_errno() { return errno_of(::GetLastError()); }

// "-" is standard input; "./-" names a file "-".
bool is_standard_input(const char* name) { return std::strcmp(name, "-") == 0; }

// ---- Reading ----

// Opens the name to read it or to ask what it is; a folder opens too
// (backup semantics). INVALID_HANDLE_VALUE with the last error set on failure.
HANDLE open_handle(const char* name, DWORD access) {
  return ::CreateFileW(wide_name(name).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A handle of its own on standard input, which closing leaves open.
HANDLE standard_input_handle() {
  HANDLE own = INVALID_HANDLE_VALUE;
  const HANDLE process = ::GetCurrentProcess();
  if (!::DuplicateHandle(process, ::GetStdHandle(STD_INPUT_HANDLE), process, &own, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    return INVALID_HANDLE_VALUE;
  }
  return own;
}

// What the open handle is: a regular file (with its size and identity), a
// folder, or a device or pipe.
struct HandleKind {
  bool regular = false;
  bool folder = false;
  std::int64_t size = 0;
  FileStatus status;
};

// A file time (100-nanosecond steps since 1601, UTC) in whole seconds since
// 1970, rounded down as the C runtime's stat rounds it.
std::int64_t unix_seconds(const FILETIME& time) {
  constexpr std::int64_t kSteps = 10'000'000;
  constexpr std::int64_t k1601To1970 = 11'644'473'600;  // seconds
  const std::uint64_t steps =
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(steps / kSteps) - k1601To1970;
}

std::optional<HandleKind> kind_of(HANDLE handle) {
  HandleKind kind;
  if (::GetFileType(handle) != FILE_TYPE_DISK) return kind;  // a device or a pipe
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) return std::nullopt;
  kind.folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  kind.regular = !kind.folder;
  if (kind.regular) {
    kind.size = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow);
  }
  kind.status.regular = kind.regular;
  kind.status.folder = kind.folder;
  kind.status.size = kind.size;
  kind.status.device = information.dwVolumeSerialNumber;
  kind.status.inode =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  kind.status.modified = unix_seconds(information.ftLastWriteTime);
  return kind;
}

// A handle's file; a regular file is read from offset base on, where
// standard input's pointer stood when it was opened.
class HandleFile final : public InputFile {
 public:
  HandleFile(HANDLE handle, const HandleKind& kind, std::int64_t base = 0)
      : handle_(handle),
        seekable_(kind.regular),
        folder_(kind.folder),
        size_at_open_(kind.size > base ? kind.size - base : 0),
        base_(base),
        next_offset_(base) {}
  ~HandleFile() override { ::CloseHandle(handle_); }
  HandleFile(const HandleFile&) = delete;
  HandleFile& operator=(const HandleFile&) = delete;

  bool seekable() const override { return seekable_; }
  std::int64_t size_at_open() const override { return size_at_open_; }

  ReadResult read_at(std::int64_t offset, char* buffer, std::size_t size) const override {
    return read_all(buffer, size, base_ + offset);
  }

  // A file is read in order at a position of its own: a read at an offset
  // moves a Windows file's pointer, which a read in order must not follow.
  ReadResult read_next(char* buffer, std::size_t size) override {
    if (!seekable_) return read_all(buffer, size, -1);
    const ReadResult result = read_all(buffer, size, next_offset_);
    next_offset_ += static_cast<std::int64_t>(result.got);
    return result;
  }

 private:
  // Reads until the buffer is full, the file ends or a read fails; at the
  // offset, given to ReadFile in an OVERLAPPED so that threads reading the
  // one handle at once never share a file position, or in order when offset
  // is -1.
  ReadResult read_all(char* buffer, std::size_t size, std::int64_t offset) const {
    ReadResult result;
    while (result.got < size) {
      const std::size_t wanted = size - result.got;
      OVERLAPPED at{};
      const auto position = static_cast<std::uint64_t>(offset) + result.got;
      at.Offset = static_cast<DWORD>(position);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      DWORD got = 0;
      if (!::ReadFile(handle_, buffer + result.got,
                      wanted > kLargestCall ? kLargestCall : static_cast<DWORD>(wanted), &got,
                      offset < 0 ? nullptr : &at)) {
        const DWORD code = ::GetLastError();
        // The end of a file, and a pipe whose writer has closed it.
        if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) {
          result.at_end = true;
        } else {
          // A folder opens but cannot be read, and says so, as elsewhere.
          result.error = folder_ && code == ERROR_INVALID_FUNCTION
                             ? IoError{IoOperation::kRead, {}, EISDIR}
                             : system_io_error(IoOperation::kRead, code);
        }
        break;
      }
      if (got == 0) {
        result.at_end = true;
        break;
      }
      result.got += got;
    }
    return result;
  }

  HANDLE handle_;
  bool seekable_;
  bool folder_;
  std::int64_t size_at_open_;
  std::int64_t base_;             // where the file is read from
  std::int64_t next_offset_;      // where read_next goes on in a file
};

// ---- New files that replace their targets ----

// The console's ending events wait for a rename in progress; the handler is
// installed once, with the first temporary file. The system calls it on a
// thread of its own, with nothing but the event, so the lock it shares with
// the files is the process's own: one object for the whole process.
Mutex& commit_lock() {
  static Mutex lock;
  return lock;
}

// Takes the lock and never gives it up, which the analysis would call a
// fault: the process ends holding it.
BOOL WINAPI wait_for_commit(DWORD event) NO_THREAD_SAFETY_ANALYSIS {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    // Held until the process ends: no rename starts after this.
    commit_lock().lock();
  }
  return FALSE;  // the system's own handling ends the program
}

void install_console_handler() {
  static const bool installed = ::SetConsoleCtrlHandler(wait_for_commit, TRUE) != 0;
  (void)installed;
}

// Sets or clears the mark that has the system delete the file when its last
// handle closes. Returns 0, or the errno of the failure.
int mark_for_deletion(HANDLE file, bool marked) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = marked ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition)
             ? 0
             : last_errno();
}

// Renames the open file over the target, replacing it. Returns 0, or the
// errno of the failure.
int rename_over(HANDLE file, const std::wstring& target) {
  const std::size_t name_bytes = target.size() * sizeof(wchar_t);
  std::string storage(sizeof(FILE_RENAME_INFO) + name_bytes, '\0');
  FILE_RENAME_INFO rename{};
  rename.ReplaceIfExists = TRUE;
  rename.RootDirectory = nullptr;
  rename.FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(storage.data(), &rename, offsetof(FILE_RENAME_INFO, FileName));
  std::memcpy(storage.data() + offsetof(FILE_RENAME_INFO, FileName), target.c_str(),
              name_bytes + sizeof(wchar_t));
  return ::SetFileInformationByHandle(file, FileRenameInfo, storage.data(),
                                      static_cast<DWORD>(storage.size()))
             ? 0
             : last_errno();
}

// A name no other run picks: from the process, the clock and the attempt.
std::wstring temporary_name(int attempt) {
  static constexpr wchar_t kLetters[] =
      L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  std::uint64_t bits = static_cast<std::uint64_t>(now.QuadPart) ^
                       (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 40) ^
                       (static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15u);
  // A round of splitmix64 spreads the bits over the whole word.
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
  bits ^= bits >> 31;
  std::wstring name = L".pav-XXXXXX.tmp";
  for (std::size_t i = 5; i < 11; ++i) {
    name[i] = kLetters[bits % (std::size(kLetters) - 1)];
    bits /= std::size(kLetters) - 1;
  }
  return name;
}

// The folder part of a path, with its separator; empty for a bare name.
std::wstring folder_of(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

// Writes all the bytes to the file. Returns 0, or the errno of the failure
// (ENOSPC for a write that takes nothing).
int write_all_to(HANDLE file, const char* data, std::size_t size) {
  return write_all(
      [file](const char* bytes, std::size_t left) -> long long {
        const DWORD chunk = left > kLargestCall ? kLargestCall : static_cast<DWORD>(left);
        DWORD wrote = 0;
        if (!::WriteFile(file, bytes, chunk, &wrote, nullptr)) return -last_errno();
        return wrote;
      },
      data, size);
}

// What the name stands for now.
enum class TargetKind { kNone, kRegular, kFolder, kDevice };

// The kind of the target and, for a regular file, its final path (links
// followed) and attributes. Returns 0, or the errno of the failure.
int inspect_target(const std::wstring& path, TargetKind& kind, std::wstring& final_path,
                   DWORD& attributes) {
  kind = TargetKind::kNone;
  final_path = path;
  attributes = 0;
  const HANDLE handle =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    return code == ERROR_FILE_NOT_FOUND ? 0 : errno_of(code);
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    kind = TargetKind::kDevice;
  } else if (!::GetFileInformationByHandle(handle, &information)) {
    kind = TargetKind::kDevice;  // not a file on a disk that says what it is
  } else if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    kind = TargetKind::kFolder;
  } else {
    kind = TargetKind::kRegular;
    attributes = information.dwFileAttributes & kKeptAttributes;
    std::wstring resolved(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = ::GetFinalPathNameByHandleW(
          handle, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
      if (length == 0) break;  // the name as given, then
      if (length < resolved.size()) {
        resolved.resize(length);
        final_path = resolved;
        break;
      }
      resolved.resize(length);
    }
  }
  ::CloseHandle(handle);
  return 0;
}


class WindowsReplacement final : public ReplacementFile {
 public:
  WindowsReplacement() = default;
  ~WindowsReplacement() override { remove_temporary(); }
  WindowsReplacement(const WindowsReplacement&) = delete;
  WindowsReplacement& operator=(const WindowsReplacement&) = delete;

  // Opens the output that will replace path; 0 or the errno of the failure.
  int open(const char* path);
  IoResult write(const void* data, std::size_t size) override {
    return failed_step(IoOperation::kWrite, write_bytes(data, size));
  }
  IoResult commit() override { return failed_step(IoOperation::kWrite, put_in_place()); }

 private:
  // The write and the commit; 0 or the errno of the first failure.
  int write_bytes(const void* data, std::size_t size);
  int put_in_place();
  int fail(int error_number);
  void remove_temporary();
  int open_in_place(const std::wstring& path);
  int open_temporary();
  int flush();
  int rename_over_target();

  HANDLE file_ = INVALID_HANDLE_VALUE;
  bool in_place_ = false;
  bool marked_ = false;  // the temporary file is marked for deletion
  int error_ = 0;
  std::wstring target_;  // the final target's path
  DWORD attributes_ = 0;  // the target's that the new file takes
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;
};

int WindowsReplacement::fail(int error_number) {
  if (error_ == 0) error_ = error_number;
  remove_temporary();
  return error_;
}

// Closing a marked file deletes it; an unmarked one that was not renamed yet
// is marked again first.
void WindowsReplacement::remove_temporary() {
  if (file_ == INVALID_HANDLE_VALUE) return;
  if (!in_place_ && !marked_) mark_for_deletion(file_, true);
  ::CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE));
}

int WindowsReplacement::open_in_place(const std::wstring& path) {
  in_place_ = true;
  file_ = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file_ == INVALID_HANDLE_VALUE ? fail(last_errno()) : 0;
}

int WindowsReplacement::open_temporary() {
  install_console_handler();
  const std::wstring folder = folder_of(target_);
  // Until the mark is on, an ending event waits, as it does during a rename.
  const MutexLock held(commit_lock());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::wstring name = folder + temporary_name(attempt);
    const DWORD attributes = attributes_ & ~FILE_ATTRIBUTE_READONLY;
    file_ = ::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE,
                          FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                          attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ != INVALID_HANDLE_VALUE) break;
    if (::GetLastError() != ERROR_FILE_EXISTS) return fail(last_errno());
  }
  if (file_ == INVALID_HANDLE_VALUE) return fail(EEXIST);
  if (const int error_number = mark_for_deletion(file_, true); error_number != 0) {
    ::CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE));
    return fail(error_number);
  }
  marked_ = true;
  return 0;
}

int WindowsReplacement::flush() {
  const int error_number = write_all_to(file_, buffer_.get(), buffered_);
  buffered_ = 0;
  return error_number == 0 ? 0 : fail(error_number);
}

int WindowsReplacement::open(const char* path) {
  if (*path == '\0') return fail(ENOENT);
  const std::wstring name = wide_name(path);
  TargetKind kind = TargetKind::kNone;
  if (const int error_number = inspect_target(name, kind, target_, attributes_);
      error_number != 0) {
    return fail(error_number);
  }
  if (kind == TargetKind::kFolder) return fail(EISDIR);
  const int opened = kind == TargetKind::kDevice ? open_in_place(name) : open_temporary();
  if (opened == 0) buffer_ = std::make_unique<char[]>(kBufferSize);
  return opened;
}

int WindowsReplacement::write_bytes(const void* data, std::size_t size) {
  if (error_ != 0) return error_;
  if (file_ == INVALID_HANDLE_VALUE) return EBADF;
  const char* bytes = static_cast<const char*>(data);
  if (buffered_ + size > kBufferSize && flush() != 0) return error_;
  if (size >= kBufferSize) {
    const int error_number = write_all_to(file_, bytes, size);
    return error_number == 0 ? 0 : fail(error_number);
  }
  std::memcpy(buffer_.get() + buffered_, bytes, size);
  buffered_ += size;
  return 0;
}

int WindowsReplacement::put_in_place() {
  if (error_ != 0) return error_;
  if (file_ == INVALID_HANDLE_VALUE) return EBADF;
  if (flush() != 0) return error_;
  if (in_place_) {
    // A device need not, and mostly cannot, flush.
    ::CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE));
    return 0;
  }
  if (!::FlushFileBuffers(file_)) return fail(last_errno());
  const MutexLock held(commit_lock());
  if (const int error_number = mark_for_deletion(file_, false); error_number != 0) {
    return fail(error_number);
  }
  marked_ = false;
  if (const int error_number = rename_over_target(); error_number != 0) return fail(error_number);
  ::CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE));
  return 0;
}

// Renames the file over the target, a read-only target as well; the new
// file then has the target's attributes.
int WindowsReplacement::rename_over_target() {
  const bool read_only = (attributes_ & FILE_ATTRIBUTE_READONLY) != 0;
  const DWORD target_attributes = read_only ? ::GetFileAttributesW(target_.c_str()) : 0;
  if (read_only && target_attributes != INVALID_FILE_ATTRIBUTES) {
    ::SetFileAttributesW(target_.c_str(), target_attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  if (const int error_number = rename_over(file_, target_); error_number != 0) {
    if (read_only && target_attributes != INVALID_FILE_ATTRIBUTES) {
      ::SetFileAttributesW(target_.c_str(), target_attributes);
    }
    return error_number;
  }
  if (read_only) {
    FILE_BASIC_INFO basic{};  // times of 0 are left as they are
    basic.FileAttributes = attributes_;
    ::SetFileInformationByHandle(file_, FileBasicInfo, &basic, sizeof basic);
  }
  return 0;
}

// Where the handle's file pointer stands; 0 where it has none.
std::int64_t file_pointer(HANDLE handle) {
  LARGE_INTEGER here{};
  if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &here, FILE_CURRENT)) return 0;
  return here.QuadPart;
}

}  // namespace

// Standard input that is a regular file is read from where its pointer
// stands, as a stream would be: the duplicated handle shares the pointer.
Opened<InputFile> WindowsFileSystem::open_for_reading(const char* name) {
  const bool standard_input = is_standard_input(name);
  const HANDLE handle = standard_input ? standard_input_handle() : open_handle(name, GENERIC_READ);
  if (handle == INVALID_HANDLE_VALUE) return {nullptr, failed_step(IoOperation::kOpen, last_errno())};
  const HandleKind kind = kind_of(handle).value_or(HandleKind{});
  const std::int64_t base = standard_input && kind.regular ? file_pointer(handle) : 0;
  return {std::make_unique<HandleFile>(handle, kind, base), {}};
}

Opened<ReplacementFile> WindowsFileSystem::open_replacement(const char* name) {
  auto file = std::make_unique<WindowsReplacement>();
  if (const int error_number = file->open(name); error_number != 0) {
    return {nullptr, failed_step(IoOperation::kOpen, error_number)};
  }
  return {std::move(file), {}};
}

std::optional<FileStatus> WindowsFileSystem::status(const char* name) {
  const HANDLE handle = is_standard_input(name) ? standard_input_handle() : open_handle(name, 0);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<HandleKind> kind = kind_of(handle);
  ::CloseHandle(handle);
  if (!kind) return std::nullopt;
  return kind->status;
}

IoResult WindowsFileSystem::remove(const char* name) {
  if (!::DeleteFileW(wide_name(name).c_str())) {
    return system_io_error(IoOperation::kRemove, ::GetLastError());
  }
  return std::nullopt;
}

IoResult WindowsFileSystem::link_new(const char* from, const char* to) {
  // A hard link takes no name that is there (ERROR_ALREADY_EXISTS); NTFS
  // makes the new name lasting itself, as it does a rename.
  if (!::CreateHardLinkW(wide_name(to).c_str(), wide_name(from).c_str(), nullptr)) {
    return system_io_error(IoOperation::kWrite, ::GetLastError());
  }
  return std::nullopt;
}

std::optional<FileStatus> WindowsFileSystem::standard_output_status() {
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return std::nullopt;
  const std::optional<HandleKind> kind = kind_of(handle);
  if (!kind) return std::nullopt;
  return kind->status;
}

bool WindowsFileSystem::standard_output_is_terminal() { return _isatty(1) != 0; }

IoResult WindowsFileSystem::finish_standard_output() {
  // The runtime's descriptor is written without a buffer of its own, so only
  // the close of a copy is left to tell a failure.
  const int copy = _dup(1);
  if (copy >= 0 && _close(copy) != 0) return failed_step(IoOperation::kWrite, errno);
  return std::nullopt;
}

IoResult WindowsFileSystem::write_standard_output(const char* data, std::size_t size) {
  // Through the runtime's descriptor, in binary mode (see process.h).
  const int error_number = write_all(
      [](const char* bytes, std::size_t left) -> long long {
        const unsigned chunk = left > kLargestCall ? kLargestCall : static_cast<unsigned>(left);
        const int wrote = _write(1, bytes, chunk);
        return wrote < 0 ? -errno : wrote;
      },
      data, size);
  return failed_step(IoOperation::kWrite, error_number);
}
