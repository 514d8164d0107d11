// The list of named temporary files that the ending signals remove; see
// temporary_files.h.
#include "platform/temporary_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

// The signals whose default action ends the program, some with a core dump:
// those a user, a shell's limits or a timer may send, those a fault in the
// program raises, and the rarer ones of the system. The real-time signals,
// whose range the C library settles at run time, end it too.
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,
    SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,   SIGXCPU, SIGXFSZ,
    SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The set of every signal whose default action ends the program.
sigset_t ending_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal_number : kEndingSignals) sigaddset(&signals, signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    sigaddset(&signals, signal_number);
  }
  return signals;
}

constexpr int kSlotCount = 8;
constexpr int kNameWords = kTemporaryNameSize / 8;
constexpr int kFreeSlot = -1;
constexpr int kSlotBeingFilled = -2;

// One listed file: its folder and its name, eight bytes to a word.
struct Slot {
  std::atomic<int> dir_fd{kFreeSlot};
  std::atomic<std::uint64_t> name[kNameWords] = {};
};

struct CleanupList {
  std::atomic<bool> handlers_installed{false};
  Slot slots[kSlotCount];
};

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// A signal handler can reach no state but the process's own, so the list is
// one object for the whole process. It holds lock-free atomics alone, which
// the handler may read at any moment while the program changes them, and it
// is initialised as a constant, so no first call runs a constructor.
CleanupList& cleanup_list() {
  static constinit CleanupList list;
  return list;
}

// Removes every listed file, then lets the signal end the program as it
// would have without this handler. Uses async-signal-safe calls only.
extern "C" void remove_temporary_files_and_end(int signal_number) {
  for (Slot& slot : cleanup_list().slots) {
    const int dir_fd = slot.dir_fd.load();
    if (dir_fd < 0) continue;
    char name[kTemporaryNameSize];
    for (int word = 0; word < kNameWords; ++word) {
      const std::uint64_t bits = slot.name[word].load();
      for (int byte = 0; byte < 8; ++byte) {
        name[word * 8 + byte] = static_cast<char>(bits >> (8 * byte));
      }
    }
    name[kTemporaryNameSize - 1] = '\0';
    ::unlinkat(dir_fd, name, 0);
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  // Delivered when the handler returns and the signal is no longer held.
  ::raise(signal_number);
}

// Installs the handler for each signal that would end the program by
// default. A signal the program ignores or handles itself is left to it:
// ignored, it would not end the program, so no file needs removing.
void install_handlers() {
  if (cleanup_list().handlers_installed.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = remove_temporary_files_and_end;
  action.sa_flags = SA_RESTART | SA_ONSTACK;
  action.sa_mask = ending_signals();
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (sigismember(&action.sa_mask, signal_number) != 1) continue;
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0) continue;
    const bool is_default =
        (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
    if (is_default) ::sigaction(signal_number, &action, nullptr);
  }
}

// Eight bytes of the name, from byte 8 * word on, as one word.
std::uint64_t name_word(const char (&name)[kTemporaryNameSize], int word) {
  std::uint64_t bits = 0;
  for (int byte = 0; byte < 8; ++byte) {
    bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[word * 8 + byte]))
            << (8 * byte);
  }
  return bits;
}

}  // namespace

int list_temporary_file(int dir_fd, const char* name) {
  install_handlers();
  CleanupList& list = cleanup_list();
  for (int index = 0; index < kSlotCount; ++index) {
    Slot& slot = list.slots[index];
    int expected = kFreeSlot;
    if (!slot.dir_fd.compare_exchange_strong(expected, kSlotBeingFilled)) continue;
    char padded[kTemporaryNameSize] = {};
    for (int i = 0; i < kTemporaryNameSize - 1 && name[i] != '\0'; ++i) padded[i] = name[i];
    for (int word = 0; word < kNameWords; ++word) slot.name[word].store(name_word(padded, word));
    // The folder goes in last: a handler reads a slot only once it is set.
    slot.dir_fd.store(dir_fd);
    return index;
  }
  return -1;
}

void forget_temporary_file(int slot) {
  if (slot < 0 || slot >= kSlotCount) return;
  cleanup_list().slots[slot].dir_fd.store(kFreeSlot);
}

CleanupSignalsHeld::CleanupSignalsHeld() {
  const sigset_t held = ending_signals();
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

CleanupSignalsHeld::~CleanupSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
