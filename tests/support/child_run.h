// Runs of a program as a child process with limits of its own: a file-size
// limit, a umask, extra environment; its output read through pipes, which no
// file-size limit cuts.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

struct ChildOptions {
  long file_size_limit = -1;          // RLIMIT_FSIZE in bytes, SIGXFSZ ignored; -1 none
  int umask = -1;                     // the child's umask; -1 keeps the parent's
  std::vector<std::string> env = {};  // NAME=VALUE entries added to the environment
  bool dump_core = false;             // RLIMIT_CORE unlimited, else as inherited
};

struct ChildRun {
  int status = -1;  // exit status, or -1 when ended by a signal
  int signal = 0;   // the signal that ended it, else 0
  bool core_dumped = false;
  std::string out;
  std::string err;
};

// Runs program with the arguments in the folder, standard input /dev/null,
// the four ending signals at their defaults.
ChildRun run_child(const std::filesystem::path& folder, const std::string& program,
                   const std::vector<std::string>& arguments, const ChildOptions& options = {});

// Starts program as run_child does, its output thrown away, and returns its
// process id at once.
pid_t start_child(const std::filesystem::path& folder, const std::string& program,
                  const std::vector<std::string>& arguments, const ChildOptions& options = {});

// Waits for a child that start_child started to end (or, with stopped, to
// stop) and says how; status -1 and signal 0 for a stopped child.
ChildRun wait_child(pid_t child, bool stopped = false);

// The environment entry that loads the test fault library into a child, with
// the fault it injects: STEP:ERRNO, e.g. "fsync:5", on the nth temporary file
// the child creates; see fault_shim.cpp. With named, the child's file system
// refuses unnamed files, so its temporary files are named.
std::vector<std::string> fault_env(const std::string& fault, int nth_file = 1,
                                   bool named = false);

// The names in the folder, sorted, dot files included.
std::vector<std::string> names_in(const std::filesystem::path& folder);
