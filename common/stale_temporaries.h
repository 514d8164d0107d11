// Removing the temporary files that runs killed beyond help left behind.
#pragma once

// A run holds a lock on its temporary file from the moment the file is made
// (or, unnamed, before it is given a name) until it has been renamed over its
// target. A run killed by SIGKILL in the instant between naming its file and
// the rename, or at any moment where the file system has no unnamed files,
// leaves the temporary name. remove_stale_temporaries removes every file of
// the folder dir_fd with a temporary file's name (".pav-XXXXXX.tmp") that no
// run holds locked, unless it is empty and was changed within the last
// minute: such a file may have been made an instant ago by a run that has
// yet to lock it.
void remove_stale_temporaries(int dir_fd);

// Locks the temporary file open as fd for its run; returns a descriptor that
// holds the lock until it is closed, or -1 when there is no lock to hold.
int lock_temporary(int fd);
