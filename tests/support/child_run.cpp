// Child processes for the tests; see child_run.h.
#include "support/child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// Starts programs in a forked child and reports how they ended. run_child gives the child two
// pipes, reads both until they close and only then waits for it, since a child blocked on a full
// pipe would never end. start_child sends the output to /dev/null and returns at once, leaving the
// wait to wait_child. Both go through exec_child, which sets up the child's folder, descriptors,
// signals and limits before execv.
[[noreturn]] void exec_child(const fs::path& folder, const std::string& program,
                             const std::vector<std::string>& arguments,
                             const ChildOptions& options, int out_fd, int err_fd) {
  // _exit skips the exit handlers and buffered output copied from the parent. A relative program
  // path is resolved after this change of folder.
  if (::chdir(folder.c_str()) != 0) ::_exit(126);
  const int in_fd = ::open("/dev/null", O_RDONLY);
  ::dup2(in_fd, 0);
  ::dup2(out_fd, 1);
  ::dup2(err_fd, 2);
  // Ignored signals and the signal mask survive execv, so both are reset here, or the child would
  // inherit the test runner's.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(signal_number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // 0 is a real limit. With SIGXFSZ ignored, a write past the limit fails with EFBIG and does not
  // kill the child.
  if (options.file_size_limit >= 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                       static_cast<rlim_t>(options.file_size_limit)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.dump_core) {
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_CORE, &unlimited);
  }
  if (options.umask >= 0) ::umask(static_cast<mode_t>(options.umask));
  // putenv keeps the pointer itself, so the strings must live until execv, as options does here.
  for (const std::string& entry : options.env) ::putenv(const_cast<char*>(entry.c_str()));
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

void read_both(int out_fd, int err_fd, std::string& out, std::string& err) {
  // Both pipes are polled together, so the child cannot block on one while the parent waits on the
  // other.
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* texts[2] = {&out, &err};
  int open_count = 2;
  while (open_count > 0) {
    if (::poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[4096];
      // A closed pipe also sets revents, and the read then returns 0, which ends that stream.
      const ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        texts[i]->append(chunk, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll passes over negative descriptors.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

}  // namespace

ChildRun run_child(const fs::path& folder, const std::string& program,
                   const std::vector<std::string>& arguments, const ChildOptions& options) {
  int out_pipe[2];
  int err_pipe[2];
  ChildRun run;
  if (::pipe(out_pipe) != 0) return run;
  if (::pipe(err_pipe) != 0) return run;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    exec_child(folder, program, arguments, options, out_pipe[1], err_pipe[1]);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // The parent's write ends must be closed by now, or the reads would never see the end of the
  // output.
  read_both(out_pipe[0], err_pipe[0], run.out, run.err);
  const ChildRun ended = wait_child(child);
  run.status = ended.status;
  run.signal = ended.signal;
  run.core_dumped = ended.core_dumped;
  return run;
}

pid_t start_child(const fs::path& folder, const std::string& program,
                  const std::vector<std::string>& arguments, const ChildOptions& options) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int null_fd = ::open("/dev/null", O_WRONLY);
    exec_child(folder, program, arguments, options, null_fd, null_fd);
  }
  return child;
}

ChildRun wait_child(pid_t child, bool stopped) {
  ChildRun run;
  int raw = 0;
  // A signal caught by the parent can interrupt the wait, which is then started again.
  while (::waitpid(child, &raw, stopped ? WUNTRACED : 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) {
    run.signal = WTERMSIG(raw);
    run.core_dumped = WCOREDUMP(raw);
  }
  return run;
}

std::vector<std::string> fault_env(const std::string& fault, int nth_file, bool named) {
  // The caller's options are kept in front: a=1 becomes a=1:verify_asan_link_order=0.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The sanitizer's runtime must come first among the libraries unless told
  // otherwise; the fault library is loaded ahead of it.
  return {std::string("LD_PRELOAD=") + PAV_FAULT_SHIM, "PAV_FAULT=" + fault,
          "PAV_FAULT_FILE=" + std::to_string(nth_file),
          std::string("PAV_FAULT_NAMED=") + (named ? "1" : "0"),
          std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
              "verify_asan_link_order=0"};
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator's order is unspecified, so tests need the names sorted.
  std::sort(names.begin(), names.end());
  return names;
}
