// Helpers for tests: scratch folders, files as bytes, and runs of the real
// pav binary.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A fresh, empty folder under the system's temporary folder; removed when the
// object goes away.
struct ScratchDir {
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::filesystem::path path;
};

// Writes the bytes to the file, replacing it.
void write_file(const std::filesystem::path& file, const std::string& bytes);

// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& file);

// A file of the test fixtures folder, as bytes.
std::string read_fixture(const std::string& name);

// What a run of pav left behind.
struct PavRun {
  int status;          // exit status, or -1 when it did not exit normally
  std::string output;  // everything it printed on standard output
};

// Runs the pav binary with the arguments in the folder, standard error kept
// apart from the output. Standard input is /dev/null, or the bytes of
// piped_input sent through a pipe.
PavRun run_pav_binary(const std::filesystem::path& folder,
                      const std::vector<std::string>& arguments,
                      const std::filesystem::path& piped_input = {});

// The banner that every run prints first.
std::string banner();

// A tagged log line "+ DD Mon HH:MM:SS BINK message" with CR LF.
std::string log_line(const std::string& date_time, const std::string& message);
