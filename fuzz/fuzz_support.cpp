// Helpers shared by the fuzz targets; see fuzz_support.h.
#include "fuzz/fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

// Empty until enter_private_folder has succeeded, which the exit handler takes as nothing to
// remove.
std::string private_folder;

void remove_private_folder() {
  // Taking an error code keeps remove_all from throwing file system errors during exit; a folder
  // that cannot be removed is left behind.
  std::error_code ignored;
  if (!private_folder.empty()) std::filesystem::remove_all(private_folder, ignored);
}

std::string temporary_root() {
  // An empty TMPDIR counts as unset, since it would put the folder at the file system's root.
  if (const char* root = std::getenv("TMPDIR"); root != nullptr && *root != '\0') return root;
  struct stat info {};
  if (stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";
  }
  return "/tmp";
}

}  // namespace

void fuzz_check_failed(const char* message, const char* file, int line) {
  std::fprintf(stderr, "\nINVARIANT FAILED at %s:%d: %s\n", file, line, message);
  // abort runs no atexit handlers, so a private folder outlives a failed check.
  std::abort();
}

void enter_private_folder(const char* prefix) {
  // mkdtemp replaces the six X's in place, so path then holds the real name for chdir and for the
  // removal.
  std::string path = temporary_root() + "/" + prefix + "-XXXXXX";
  if (mkdtemp(path.data()) == nullptr || chdir(path.c_str()) != 0) {
    std::perror("cannot make a private folder");
    std::abort();
  }
  private_folder = path;
  std::atexit(remove_private_folder);
}

std::string read_whole_file(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_whole_file(const char* name, const std::string& bytes) {
  std::FILE* file = std::fopen(name, "wb");
  // fclose is part of the check because buffered bytes may reach the file only then, and a full
  // disk may show up only there.
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    std::perror(name);
    std::abort();
  }
}

bool file_exists(const char* name) { return access(name, F_OK) == 0; }

std::string expand_input(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  constexpr std::size_t kHeader = 5;
  // More than five bytes means the unit is never empty, so the division below cannot be by zero.
  if (size <= kHeader || std::memcmp(bytes, "RPT:", 4) != 0) return std::string(bytes, size);
  // Capped so that an input costs a few milliseconds, yet reaches past the
  // whole-log read's first blocks, so that pieces are cut across blocks.
  constexpr std::size_t kMostBytes = 64u << 10;
  const std::string_view unit(bytes + kHeader, size - kHeader);
  std::size_t times = 16u * data[4];
  // Only whole repeats are kept: a 100-byte unit with k = 255 asks for 4080 repeats, 408000 bytes,
  // and gets 65536 / 100 = 655. A k of 0, or a unit above 64 KiB, gives an empty log.
  if (unit.size() * times > kMostBytes) times = kMostBytes / unit.size();
  std::string log;
  log.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) log += unit;
  return log;
}
