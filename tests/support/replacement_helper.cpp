// A child for the Windows tests of the file system. With a name alone: opens
// the new file that will replace the named target, writes to it, says
// "written" on standard output and then waits, with its temporary file open,
// to be ended from outside. With --hold and a name: opens that file for
// reading and lets others read it but not delete it (as an editor or a virus
// scanner may), says "held" and waits likewise; --hold-alone lets no other
// process open it at all (as a program that keeps its log to itself).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/windows_file_system.h"

namespace {

// Says the word on standard output and waits to be ended.
[[noreturn]] void say_and_wait(const char* word) {
  std::fputs(word, stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
  ::Sleep(INFINITE);
  std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  const bool alone = argc == 3 && std::strcmp(argv[1], "--hold-alone") == 0;
  if (argc == 3 && (alone || std::strcmp(argv[1], "--hold") == 0)) {
    const std::string name = argv[2];
    const HANDLE held = ::CreateFileA(name.c_str(), GENERIC_READ, alone ? 0 : FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 1;
    say_and_wait("held");
  }
  WindowsFileSystem files;
  if (argc != 2) return 1;
  Opened<ReplacementFile> opened = files.open_replacement(argv[1]);
  if (opened.file == nullptr || opened.file->write("new bytes", 9)) return 1;
  say_and_wait("written");
}
