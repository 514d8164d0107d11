// A program's arguments and processors on Windows: the UTF-16 command line
// as UTF-8, the standard streams in binary mode, and the processors of the
// process's affinity; see process.h.
// windows.h before the headers that build on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/process.h"

struct ProgramArguments::Storage {
  std::vector<std::string> texts;
  std::vector<char*> pointers;
};

namespace {

std::string utf8_text(const wchar_t* wide) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.pop_back();  // the terminator, which the string keeps on its own
  return text;
}

}  // namespace

ProgramArguments::ProgramArguments(int argc, char** argv)
    : storage_(std::make_unique<Storage>()), count_(argc), values_(argv) {
  for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  int wide_count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &wide_count);
  if (wide == nullptr) return;  // the arguments as the runtime gave them
  for (int i = 0; i < wide_count; ++i) storage_->texts.push_back(utf8_text(wide[i]));
  ::LocalFree(wide);
  for (std::string& text : storage_->texts) storage_->pointers.push_back(text.data());
  storage_->pointers.push_back(nullptr);
  count_ = wide_count;
  values_ = storage_->pointers.data();
}

ProgramArguments::~ProgramArguments() = default;

unsigned usable_processors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 1;
  const int count = __builtin_popcountll(process);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

// Windows rounds a thread's stack up to its own unit (64 KiB) itself.
std::size_t least_thread_stack() { return 0; }
