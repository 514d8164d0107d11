// The named temporary files that every signal whose default action ends the
// program removes before it ends it: those of users, limits and timers
// (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGXCPU, SIGQUIT, SIGALRM,
// SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2), those of faults (SIGABRT, SIGBUS,
// SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP), the rarer ones (SIGSTKFLT,
// SIGIO, SIGPWR) and the real-time signals. The signal then ends the program
// by its default action, with a core dump where that dumps one.
#pragma once

#include <signal.h>

// The longest name, with its terminator, that a listed temporary file has.
inline constexpr int kTemporaryNameSize = 16;

// Lists the file name (shorter than kTemporaryNameSize) in the open folder
// dir_fd for removal by the signals, installing their handlers on first use.
// Returns the slot to hand to forget_temporary_file, or -1 when every slot is
// taken.
int list_temporary_file(int dir_fd, const char* name);

// Takes the file of the slot off the list; a slot of -1 is ignored.
void forget_temporary_file(int slot);

// Holds those signals back in this thread while it lives, so a file is
// created and listed as one step.
class CleanupSignalsHeld {
 public:
  CleanupSignalsHeld();
  ~CleanupSignalsHeld();
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};
