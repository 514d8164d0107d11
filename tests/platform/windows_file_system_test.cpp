// The Windows file system: a new file takes the target's place only on
// commit; a failed rename, an abandoned file, a killed process and one ended
// by Ctrl+C leave the earlier file byte for byte and no temporary file; a device is written in
// place; a log held by another program alone is a denied permission; a
// UTF-8 name is the file's name, for writing and for reading;
// standard input that is a file is read from where its pointer stands.
#include "platform/windows_file_system.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/error_number.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// The names in the folder, as UTF-8, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<std::string> kJustTheTarget = {"out.dat"};

// The new file that will replace the named one, or nullptr with error_number
// set.
std::unique_ptr<ReplacementFile> replacement(const std::string& name, int* error_number = nullptr) {
  WindowsFileSystem files;
  Opened<ReplacementFile> opened = files.open_replacement(name.c_str());
  if (error_number != nullptr) *error_number = error_number_of(opened.error);
  return std::move(opened.file);
}

TEST(WindowsFileSystem, TheTargetChangesOnlyOnCommitAndNoTemporaryFileStays) {
  ScratchDir dir;
  const fs::path target = dir.path / "out.dat";
  write_file(target, "earlier");
  const std::unique_ptr<ReplacementFile> file = replacement(target.string());
  ASSERT_NE(file, nullptr);
  const std::string large(200 * 1024, 'x');  // more than the buffer at once
  ASSERT_EQ(error_number_of(file->write("new\r\n", 5)), 0);
  ASSERT_EQ(error_number_of(file->write(large.data(), large.size())), 0);
  EXPECT_EQ(read_file(target), "earlier");
  EXPECT_EQ(names_in(dir.path).size(), 2u);  // the target and the temporary file
  ASSERT_EQ(error_number_of(file->commit()), 0);
  EXPECT_EQ(read_file(target), "new\r\n" + large);  // bytes, no line ends changed
  EXPECT_EQ(names_in(dir.path), kJustTheTarget);
}

TEST(WindowsFileSystem, TheNewFileKeepsTheAttributesOfTheFileItReplaces) {
  ScratchDir dir;
  const fs::path target = dir.path / "out.dat";
  write_file(target, "earlier");
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY;
  ASSERT_TRUE(::SetFileAttributesW(target.wstring().c_str(), kept));
  const std::unique_ptr<ReplacementFile> file = replacement(target.string());
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(error_number_of(file->write("new", 3)), 0);
  ASSERT_EQ(error_number_of(file->commit()), 0);
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(::GetFileAttributesW(target.wstring().c_str()) & kept, kept);
  EXPECT_EQ(names_in(dir.path), kJustTheTarget);
  ::SetFileAttributesW(target.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsFileSystem, AFailedRenameOrAnAbandonedFileLeavesTheEarlierFile) {
  ScratchDir dir;
  const fs::path target = dir.path / "out.dat";
  write_file(target, "earlier");
  {
    // Another program holds the target open and lets no one delete it (an
    // editor, a virus scanner): Windows refuses to rename over it.
    const HANDLE holder = ::CreateFileW(target.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const std::unique_ptr<ReplacementFile> file = replacement(target.string());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(error_number_of(file->write("new", 3)), 0);
    EXPECT_EQ(error_number_of(file->commit()), EACCES);
    EXPECT_EQ(error_number_of(file->write("more", 4)), EACCES);  // no more writes after a failure
    ::CloseHandle(holder);
  }
  EXPECT_EQ(read_file(target), "earlier");
  EXPECT_EQ(names_in(dir.path), kJustTheTarget);
  {
    const std::unique_ptr<ReplacementFile> file = replacement(target.string());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(error_number_of(file->write("new", 3)), 0);
  }
  EXPECT_EQ(read_file(target), "earlier");
  EXPECT_EQ(names_in(dir.path), kJustTheTarget);
}

// The helper beside this test program.
std::wstring helper_program() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  return (fs::path(path).parent_path() / "replacement_helper.exe").wstring();
}

// The helper, started with the arguments, once it has said the word (that
// it has written to its temporary file, or that it holds the file); its
// process handle, or nullptr.
HANDLE start_helper(const std::wstring& arguments, const std::string& word) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!::CreatePipe(&read_end, &write_end, &inherited, 0)) return nullptr;
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  std::wstring command = L"\"" + helper_program() + L"\" " + arguments;
  PROCESS_INFORMATION child{};
  const bool started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &child);
  ::CloseHandle(write_end);
  char said[16] = {};
  DWORD got = 0;
  const bool written = started && ::ReadFile(read_end, said, sizeof said - 1, &got, nullptr) &&
                       std::string(said).rfind(word, 0) == 0;
  ::CloseHandle(read_end);
  if (!started) return nullptr;
  ::CloseHandle(child.hThread);
  if (!written) {
    ::TerminateProcess(child.hProcess, 9);
    ::CloseHandle(child.hProcess);
    return nullptr;
  }
  return child.hProcess;
}

HANDLE start_writing_helper(const fs::path& target) {
  return start_helper(L"\"" + target.wstring() + L"\"", "written");
}

// Waits up to ten seconds for the process to end; true when it did.
bool ended(HANDLE process) {
  const bool done = ::WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return done;
}

TEST(WindowsFileSystem, AKilledProcessLeavesTheEarlierFileAndNoTemporaryFile) {
  ScratchDir dir;
  const fs::path target = dir.path / "out.dat";
  write_file(target, "earlier");
  const HANDLE child = start_writing_helper(target);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(names_in(dir.path).size(), 2u);  // its temporary file is there
  ASSERT_TRUE(::TerminateProcess(child, 9));
  EXPECT_TRUE(ended(child));
  EXPECT_EQ(read_file(target), "earlier");
  EXPECT_EQ(names_in(dir.path), kJustTheTarget);
}

// Another program holds the target open and lets no one delete it: the
// rename over it is refused, "Permission denied" as the README says, and the
// earlier file stays with no temporary file beside it.
TEST(WindowsFileSystem, ATargetAnotherProgramHoldsIsPermissionDenied) {
  ScratchDir dir;
  const fs::path target = dir.path / "out.dat";
  write_file(target, "earlier");
  const HANDLE holder = start_helper(L"--hold \"" + target.wstring() + L"\"", "held");
  ASSERT_NE(holder, nullptr);
  {
    const std::unique_ptr<ReplacementFile> file = replacement(target.string());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(error_number_of(file->write("new", 3)), 0);
    EXPECT_EQ(error_number_of(file->commit()), EACCES);
    EXPECT_STREQ(std::strerror(EACCES), "Permission denied");
  }
  ASSERT_TRUE(::TerminateProcess(holder, 9));
  EXPECT_TRUE(ended(holder));
  EXPECT_EQ(read_file(target), "earlier");
  EXPECT_EQ(names_in(dir.path), kJustTheTarget);
}

// A log that another program holds open without sharing cannot be read:
// the sharing violation is a denied permission, as the C runtime says it.
TEST(WindowsFileSystem, ALogAnotherProgramHoldsAloneIsPermissionDenied) {
  ScratchDir dir;
  const fs::path log = dir.path / "binkley.log";
  write_file(log, "a line\n");
  const HANDLE holder = start_helper(L"--hold-alone \"" + log.wstring() + L"\"", "held");
  ASSERT_NE(holder, nullptr);
  WindowsFileSystem files;
  const Opened<InputFile> opened = files.open_for_reading(log.string().c_str());
  EXPECT_EQ(opened.file, nullptr);
  EXPECT_EQ(error_number_of(opened.error), EACCES);
  ASSERT_TRUE(::TerminateProcess(holder, 9));
  EXPECT_TRUE(ended(holder));
  EXPECT_NE(files.open_for_reading(log.string().c_str()).file, nullptr);
}

// This process ignores the console's Ctrl+C; the helper gets it as a user's
// key would send it.
BOOL WINAPI ignore_console_event(DWORD) { return TRUE; }

TEST(WindowsFileSystem, CtrlCEndsTheProgramAndLeavesTheEarlierFileAndNoTemporaryFile) {
  if (::GetConsoleWindow() == nullptr) {
    // The Windows check runs this test alone in a terminal, and says so.
    if (std::getenv("PAV_CONSOLE_TEST") != nullptr) FAIL() << "no console";
    GTEST_SKIP() << "needs a console (under Wine, a terminal)";
  }
  ScratchDir dir;
  const fs::path target = dir.path / "out.dat";
  write_file(target, "earlier");
  ASSERT_TRUE(::SetConsoleCtrlHandler(ignore_console_event, TRUE));
  const HANDLE child = start_writing_helper(target);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(names_in(dir.path).size(), 2u);  // its temporary file is there
  EXPECT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  EXPECT_TRUE(ended(child));
  ::SetConsoleCtrlHandler(ignore_console_event, FALSE);
  EXPECT_EQ(read_file(target), "earlier");
  EXPECT_EQ(names_in(dir.path), kJustTheTarget);
}

TEST(WindowsFileSystem, ADeviceIsWrittenInPlaceAndAFolderIsRefused) {
  ScratchDir dir;
  const fs::path folder = fs::current_path();
  fs::current_path(dir.path);  // where a temporary file for NUL would go
  const std::unique_ptr<ReplacementFile> device = replacement("NUL");
  fs::current_path(folder);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(error_number_of(device->write("bytes", 5)), 0);
  EXPECT_EQ(error_number_of(device->commit()), 0);
  int error_number = 0;
  EXPECT_EQ(replacement(dir.path.string(), &error_number), nullptr);
  EXPECT_EQ(error_number, EISDIR);
  EXPECT_EQ(replacement((dir.path / "no" / "out.dat").string(), &error_number), nullptr);
  EXPECT_EQ(error_number, ENOENT);
  EXPECT_TRUE(names_in(dir.path).empty());
}

TEST(WindowsFileSystem, AUtf8NameIsTheFilesName) {
  ScratchDir dir;
  const std::string name = "caf\xC3\xA9.dat";  // café.dat
  const std::string path = dir.path.string() + "\\" + name;
  const std::unique_ptr<ReplacementFile> file = replacement(path);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(error_number_of(file->write("new", 3)), 0);
  ASSERT_EQ(error_number_of(file->commit()), 0);
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{name});
  WindowsFileSystem files;
  const Opened<InputFile> read = files.open_for_reading(path.c_str());
  ASSERT_NE(read.file, nullptr);
  EXPECT_TRUE(read.file->seekable());
  char bytes[8] = {};
  const ReadResult got = read.file->read_at(1, bytes, sizeof bytes);
  EXPECT_EQ(std::string(bytes, got.got), "ew");
  EXPECT_TRUE(got.at_end);
  const std::optional<FileStatus> status = files.status(path.c_str());
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->regular);
}

// Standard input that is a file already read in part (a script's earlier
// command took its first bytes) is read on from there, at offsets and in
// order alike, and its size is what is left.
TEST(WindowsFileSystem, StandardInputIsReadFromWhereItsPointerStands) {
  ScratchDir dir;
  const fs::path log = dir.path / "log";
  write_file(log, "skipped|the rest");
  const HANDLE file = ::CreateFileW(log.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER skip{};
  skip.QuadPart = 8;
  ASSERT_TRUE(::SetFilePointerEx(file, skip, nullptr, FILE_BEGIN));
  const HANDLE earlier = ::GetStdHandle(STD_INPUT_HANDLE);
  ASSERT_TRUE(::SetStdHandle(STD_INPUT_HANDLE, file));
  WindowsFileSystem files;
  Opened<InputFile> input = files.open_for_reading("-");
  ::SetStdHandle(STD_INPUT_HANDLE, earlier);
  ::CloseHandle(file);
  ASSERT_NE(input.file, nullptr);
  EXPECT_TRUE(input.file->seekable());
  EXPECT_EQ(input.file->size_at_open(), 8);
  char bytes[16] = {};
  const ReadResult at = input.file->read_at(4, bytes, sizeof bytes);
  EXPECT_EQ(std::string(bytes, at.got), "rest");
  const ReadResult next = input.file->read_next(bytes, sizeof bytes);
  EXPECT_EQ(std::string(bytes, next.got), "the rest");
}

}  // namespace
