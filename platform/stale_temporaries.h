// Removing the temporary files that runs killed beyond help left behind.
#pragma once

// A run holds a lock on its temporary file from the moment the file has its
// temporary name (an unnamed file is locked before it is given one) until it
// has been renamed over its target. A run killed by SIGKILL in the instant
// between naming its file and the rename, or at any moment where the file
// system has no unnamed files, leaves the temporary name, and the kernel
// drops its lock. remove_stale_temporaries removes every file of the folder
// dir_fd with a temporary file's name (".pav-XXXXXX.tmp") that no run holds
// locked, whatever its age or size: such a file belongs to a dead run. A file
// made an instant ago by a live run that has yet to lock it may go too; that
// run finds its name gone when it locks it and makes another (see
// lock_temporary). On a file system without locks nothing is removed.
void remove_stale_temporaries(int dir_fd);

// What lock_temporary gives when it holds no lock.
inline constexpr int kNoLock = -1;          // the file system has no locks
inline constexpr int kTemporaryTaken = -2;  // another run took the file
inline constexpr int kTemporaryUnseen = -3;  // the file could not be looked at

// Locks the temporary file open as fd for its run. A named file (name in the
// folder dir_fd) must still have that name once locked, else another run
// took it for a dead run's file before the lock: kTemporaryTaken, and the
// caller closes fd and makes another. Should the look at the file or its
// name fail, nothing tells whose the name is: kTemporaryUnseen, with the
// errno in look_error and fd still holding the lock, and the caller takes
// it as a failed open of its file. An unnamed file has name nullptr.
// Returns a descriptor that holds the lock until it is closed, or kNoLock.
int lock_temporary(int dir_fd, const char* name, int fd, int& look_error);
