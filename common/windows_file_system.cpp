// The calls on files for Windows, in one place: names as UTF-16, Windows'
// error codes as the C runtime's errno values, reading a file at offsets
// (ReadFile with an OVERLAPPED offset) or a pipe in order, what a name stands
// for, standard output, and ReplacedFile, whose temporary file the system
// deletes if the program ends before it is renamed over the target. The
// POSIX side is in system_files.cpp and replaced_file.cpp.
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
// file takes the attributes of the file it replaces (hidden, system); a
// read-only target is not replaced, as Windows refuses to rename over it.
// The new file's security follows its folder, as any new file's does.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "common/replaced_file.h"
#include "common/system_files.h"

namespace {

// The most bytes one call reads or writes; a longer request is split.
constexpr DWORD kLargestCall = 1u << 30;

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

// The name as UTF-16. Names reach the programs as UTF-8 (program_start.h);
// bytes that are not UTF-8 are taken in the ANSI code page, as the console
// would have given them.
std::wstring wide_name(const char* name) {
  std::wstring wide;
  if (!convert(CP_UTF8, MB_ERR_INVALID_CHARS, name, wide)) convert(CP_ACP, 0, name, wide);
  return wide;
}

// The C runtime's errno value for a Windows error code, as the runtime's own
// file calls would set it.
int errno_from_windows(DWORD code) {
  // The pairs the C runtime itself uses for these codes.
  struct Pair {
    DWORD code;
    int error_number;
  };
  static constexpr Pair kPairs[] = {
      {ERROR_FILE_NOT_FOUND, ENOENT},       {ERROR_PATH_NOT_FOUND, ENOENT},
      {ERROR_INVALID_DRIVE, ENOENT},        {ERROR_BAD_NETPATH, ENOENT},
      {ERROR_BAD_NET_NAME, ENOENT},         {ERROR_INVALID_NAME, ENOENT},
      {ERROR_BAD_PATHNAME, ENOENT},         {ERROR_FILENAME_EXCED_RANGE, ENOENT},
      {ERROR_TOO_MANY_OPEN_FILES, EMFILE},  {ERROR_ACCESS_DENIED, EACCES},
      {ERROR_SHARING_VIOLATION, EACCES},    {ERROR_LOCK_VIOLATION, EACCES},
      {ERROR_WRITE_PROTECT, EACCES},        {ERROR_CURRENT_DIRECTORY, EACCES},
      {ERROR_NETWORK_ACCESS_DENIED, EACCES}, {ERROR_INVALID_HANDLE, EBADF},
      {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},    {ERROR_OUTOFMEMORY, ENOMEM},
      {ERROR_NOT_ENOUGH_QUOTA, ENOMEM},     {ERROR_FILE_EXISTS, EEXIST},
      {ERROR_ALREADY_EXISTS, EEXIST},       {ERROR_DISK_FULL, ENOSPC},
      {ERROR_HANDLE_DISK_FULL, ENOSPC},     {ERROR_BROKEN_PIPE, EPIPE},
      {ERROR_NO_DATA, EPIPE},               {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
      {ERROR_NOT_SAME_DEVICE, EXDEV},       {ERROR_INVALID_PARAMETER, EINVAL},
      {ERROR_INVALID_FUNCTION, EINVAL},     {ERROR_NEGATIVE_SEEK, EINVAL},
  };
  for (const Pair& pair : kPairs) {
    if (pair.code == code) return pair.error_number;
  }
  return EINVAL;  // the runtime's own choice for a code it does not know
}

int last_errno() { return errno_from_windows(::GetLastError()); }

}  // namespace

// ---- Reading, the status of a name, standard output ----

namespace {

HANDLE handle_of(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

std::optional<FileStatus> handle_status(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  FileStatus status;
  if (::GetFileType(handle) != FILE_TYPE_DISK) return status;  // a device or a pipe
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) return std::nullopt;
  status.folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.regular = !status.folder;
  if (status.regular) {
    status.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) |
                                            information.nFileSizeLow);
  }
  status.device = information.dwVolumeSerialNumber;
  status.inode =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return status;
}

// Opens the name to read it or to ask what it is; a folder opens too
// (backup semantics). INVALID_HANDLE_VALUE with the last error set on failure.
HANDLE open_handle(const char* name, DWORD access) {
  return ::CreateFileW(wide_name(name).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The errno of a failed read: a folder, which opens but cannot be read, says
// so, as it does elsewhere.
int read_errno(HANDLE handle, DWORD code) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (code == ERROR_INVALID_FUNCTION && ::GetFileInformationByHandle(handle, &information) &&
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return EISDIR;
  }
  return errno_from_windows(code);
}

}  // namespace

OpenedInput open_input(const char* name) {
  OpenedInput opened;
  // "-" is standard input, on a descriptor of its own; "./-" names a file "-".
  if (std::strcmp(name, "-") == 0) {
    opened.descriptor = _dup(0);
    if (opened.descriptor < 0) opened.error_number = errno;
    return opened;
  }
  const HANDLE handle = open_handle(name, GENERIC_READ);
  if (handle == INVALID_HANDLE_VALUE) {
    opened.error_number = last_errno();
    return opened;
  }
  opened.descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (opened.descriptor < 0) {
    opened.error_number = errno;
    ::CloseHandle(handle);
  }
  return opened;
}

void close_input(int descriptor) { _close(descriptor); }

// A read at an offset gives ReadFile the offset in an OVERLAPPED, so threads
// reading one file at once never share a file position.
ssize_t read_input(int descriptor, char* buffer, std::size_t size, off_t offset) {
  const HANDLE handle = handle_of(descriptor);
  const DWORD wanted = size > kLargestCall ? kLargestCall : static_cast<DWORD>(size);
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD got = 0;
  if (::ReadFile(handle, buffer, wanted, &got, offset < 0 ? nullptr : &at)) return got;
  const DWORD code = ::GetLastError();
  // The end of a file, and a pipe whose writer has closed it.
  if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) return 0;
  errno = read_errno(handle, code);
  return -1;
}

std::optional<FileStatus> file_status(const char* name) {
  if (std::strcmp(name, "-") == 0) return descriptor_status(0);
  const HANDLE handle = open_handle(name, 0);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileStatus> status = handle_status(handle);
  ::CloseHandle(handle);
  return status;
}

std::optional<FileStatus> descriptor_status(int descriptor) {
  return handle_status(handle_of(descriptor));
}

int write_standard_output(const char* data, std::size_t size) {
  // Through the runtime's descriptor, in binary mode (program_start.h).
  while (size > 0) {
    const unsigned chunk = size > kLargestCall ? kLargestCall : static_cast<unsigned>(size);
    const int wrote = _write(1, data, chunk);
    if (wrote < 0) return errno;
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return 0;
}

unsigned usable_processors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 1;
  const int count = __builtin_popcountll(process);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

// ---- ReplacedFile ----

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kNameAttempts = 100;
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE;

// The console's ending events wait for a rename in progress; the handler is
// installed once, with the first temporary file.
std::mutex& commit_lock() {
  static std::mutex lock;
  return lock;
}

BOOL WINAPI wait_for_commit(DWORD event) {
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

// Writes all the bytes. Returns 0, or the errno of the failure.
int write_all(HANDLE file, const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = size > kLargestCall ? kLargestCall : static_cast<DWORD>(size);
    DWORD wrote = 0;
    if (!::WriteFile(file, data, chunk, &wrote, nullptr)) return last_errno();
    if (wrote == 0) return ENOSPC;  // no progress: the device takes no more
    data += wrote;
    size -= wrote;
  }
  return 0;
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
    return code == ERROR_FILE_NOT_FOUND ? 0 : errno_from_windows(code);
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

}  // namespace

struct ReplacedFile::State {
  HANDLE file = INVALID_HANDLE_VALUE;
  bool in_place = false;
  bool marked = false;  // the temporary file is marked for deletion
  int error = 0;
  std::wstring target;  // the final target's path
  std::unique_ptr<char[]> buffer;
  std::size_t buffered = 0;

  int fail(int error_number);
  void remove_temporary();
  int open_in_place(const std::wstring& path);
  int open_temporary(DWORD attributes);
  int flush();
};

int ReplacedFile::State::fail(int error_number) {
  if (error == 0) error = error_number;
  remove_temporary();
  return error;
}

// Closing a marked file deletes it; an unmarked one that was not renamed yet
// is marked again first.
void ReplacedFile::State::remove_temporary() {
  if (file == INVALID_HANDLE_VALUE) return;
  if (!in_place && !marked) mark_for_deletion(file, true);
  ::CloseHandle(std::exchange(file, INVALID_HANDLE_VALUE));
}

int ReplacedFile::State::open_in_place(const std::wstring& path) {
  in_place = true;
  file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? fail(last_errno()) : 0;
}

int ReplacedFile::State::open_temporary(DWORD attributes) {
  install_console_handler();
  const std::wstring folder = folder_of(target);
  // Until the mark is on, an ending event waits, as it does during a rename.
  const std::lock_guard<std::mutex> held(commit_lock());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::wstring name = folder + temporary_name(attempt);
    file = ::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, CREATE_NEW, attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (file != INVALID_HANDLE_VALUE) break;
    if (::GetLastError() != ERROR_FILE_EXISTS) return fail(last_errno());
  }
  if (file == INVALID_HANDLE_VALUE) return fail(EEXIST);
  if (const int error_number = mark_for_deletion(file, true); error_number != 0) {
    ::CloseHandle(std::exchange(file, INVALID_HANDLE_VALUE));
    return fail(error_number);
  }
  marked = true;
  return 0;
}

int ReplacedFile::State::flush() {
  const int error_number = write_all(file, buffer.get(), buffered);
  buffered = 0;
  return error_number == 0 ? 0 : fail(error_number);
}

ReplacedFile::ReplacedFile() : state_(std::make_unique<State>()) {}

ReplacedFile::~ReplacedFile() { abandon(); }

ReplacedFile::ReplacedFile(ReplacedFile&& other) noexcept
    : state_(std::exchange(other.state_, std::make_unique<State>())) {}

ReplacedFile& ReplacedFile::operator=(ReplacedFile&& other) noexcept {
  if (this != &other) {
    abandon();
    state_.swap(other.state_);
  }
  return *this;
}

int ReplacedFile::open(const char* path) {
  abandon();
  *state_ = State{};
  State& s = *state_;
  if (*path == '\0') return s.fail(ENOENT);
  const std::wstring name = wide_name(path);
  TargetKind kind = TargetKind::kNone;
  DWORD attributes = 0;
  if (const int error_number = inspect_target(name, kind, s.target, attributes);
      error_number != 0) {
    return s.fail(error_number);
  }
  if (kind == TargetKind::kFolder) return s.fail(EISDIR);
  const int opened = kind == TargetKind::kDevice ? s.open_in_place(name)
                                                 : s.open_temporary(attributes);
  if (opened == 0) s.buffer = std::make_unique<char[]>(kBufferSize);
  return opened;
}

int ReplacedFile::write(const void* data, std::size_t size) {
  State& s = *state_;
  if (s.error != 0) return s.error;
  if (s.file == INVALID_HANDLE_VALUE) return EBADF;
  const char* bytes = static_cast<const char*>(data);
  if (s.buffered + size > kBufferSize && s.flush() != 0) return s.error;
  if (size >= kBufferSize) {
    const int error_number = write_all(s.file, bytes, size);
    return error_number == 0 ? 0 : s.fail(error_number);
  }
  std::memcpy(s.buffer.get() + s.buffered, bytes, size);
  s.buffered += size;
  return 0;
}

int ReplacedFile::commit() {
  State& s = *state_;
  if (s.error != 0) return s.error;
  if (s.file == INVALID_HANDLE_VALUE) return EBADF;
  if (s.flush() != 0) return s.error;
  if (s.in_place) {
    // A device need not, and mostly cannot, flush.
    ::CloseHandle(std::exchange(s.file, INVALID_HANDLE_VALUE));
    return 0;
  }
  if (!::FlushFileBuffers(s.file)) return s.fail(last_errno());
  {
    const std::lock_guard<std::mutex> held(commit_lock());
    if (const int error_number = mark_for_deletion(s.file, false); error_number != 0) {
      return s.fail(error_number);
    }
    s.marked = false;
    if (const int error_number = rename_over(s.file, s.target); error_number != 0) {
      return s.fail(error_number);
    }
    ::CloseHandle(std::exchange(s.file, INVALID_HANDLE_VALUE));
  }
  return 0;
}

void ReplacedFile::abandon() {
  if (state_ != nullptr) state_->remove_temporary();
}

bool ReplacedFile::good() const {
  return state_->file != INVALID_HANDLE_VALUE && state_->error == 0;
}

bool ReplacedFile::in_place() const { return state_->in_place; }
