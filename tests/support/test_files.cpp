// Scratch folders, file bytes and runs of the binary for the tests.
#include "support/test_files.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::random_device random;
  // create_directory returns false when the folder already exists, so a number already taken just
  // leads to another draw; other failures throw and end the loop.
  for (;;) {
    path = fs::temp_directory_path() / ("pav-test-" + std::to_string(random()));
    if (fs::create_directory(path)) break;
  }
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Gives the owner's rights back first, since a folder left without them could not be emptied.
  // Both calls take an error_code so that the destructor does not throw.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path, ignored);
}

void write_file(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string read_fixture(const std::string& name) {
  return read_file(fs::path(PAV_FIXTURES) / name);
}

namespace {

#ifdef _WIN32
// The text quoted for cmd.exe, so that it stays one word.
std::string shell_quoted(const std::string& text) { return "\"" + text + "\""; }

// The command as cmd.exe /c runs it: quoted whole, so its own quotes stay.
int run_command(const std::string& command) { return std::system(("\"" + command + "\"").c_str()); }
const char* const kNoInput = "NUL";
const char* const kPipeFrom = "type ";
const char* const kChangeFolder = "cd /d ";
#else
std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
    // added and the quoting reopened: it's becomes 'it'\''s'.
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

int run_command(const std::string& command) {
  const int raw = std::system(command.c_str());
  // system returns a wait status, not the exit code: exit 2 gives 2, while a shell ended by a
  // signal gives -1.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
const char* const kNoInput = "/dev/null";
const char* const kPipeFrom = "cat ";
const char* const kChangeFolder = "cd ";
#endif

}  // namespace

PavRun run_pav_binary(const fs::path& folder, const std::vector<std::string>& arguments,
                      const fs::path& piped_input) {
  const fs::path output = folder / ".pav-output";
  std::string command = kChangeFolder + shell_quoted(folder.string()) + " && ";
  // This runs after the change of folder, so a relative piped_input is looked up from there. The
  // pipeline's status is that of its last command, the binary.
  if (!piped_input.empty()) command += kPipeFrom + shell_quoted(piped_input.string()) + " | ";
  command += shell_quoted(PAV_BINARY);
  for (const std::string& argument : arguments) command += " " + shell_quoted(argument);
  command += " > " + shell_quoted(output.string());
  if (piped_input.empty()) command += std::string(" < ") + kNoInput;
  // Braced initializers are evaluated left to right, so the command has finished before its output
  // is read.
  PavRun run{run_command(command), read_file(output)};
  // Removed so that the folder keeps only what the run itself left.
  fs::remove(output);
  return run;
}

std::string banner() {
  return "\nTallimor v1.01\n"
         "Summary of the outbound call attempts in a Binkley log\n"
         "Writes pav.dat and the report PAV.DLY in the current directory\n\n";
}

std::string log_line(const std::string& date_time, const std::string& message) {
  return "+ " + date_time + " BINK " + message + "\r\n";
}
