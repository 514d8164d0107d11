// ReplacedFile: an output file that takes the place of its target only when
// it is complete, so a failed or interrupted write leaves the earlier file.
#pragma once

#include <cstddef>
#include <memory>

// open() follows symlinks to the final target, so a link stays a link and
// its target is what gets replaced. Writes go to a temporary file in the
// target's folder, created with the mode of the file it replaces (else 0666
// less the umask). Where the file system allows, that file has no name until
// commit() has flushed and synced it: only then is it linked into the folder,
// so a program killed by any means before leaves nothing. Elsewhere it has a
// short name (".pav-XXXXXX.tmp") from the start. commit() renames it over the
// target, closes it and syncs the folder. open() removes the temporary files
// that killed runs left in the folder (see stale_temporaries.h). A target that exists and is not a
// regular file (a device, a FIFO, a terminal) is written in place; a
// descriptor named through /proc (/dev/stdout, /dev/fd/N) is written through
// a copy of it.
//
// Every call returns 0 or the errno of the first failure; after a failure the
// file takes no more writes, its temporary file is removed and commit()
// returns that failure, the target left as it was. Destroying a file that
// was not committed removes its temporary file. While a named temporary file
// exists, every signal whose default action ends the program removes it and
// then ends the program by the same signal. An unnamed file is named and
// renamed over its target with those signals held back, so only SIGKILL in
// that instant can leave its temporary name.
class ReplacedFile {
 public:
  ReplacedFile();
  ~ReplacedFile();
  ReplacedFile(ReplacedFile&& other) noexcept;
  ReplacedFile& operator=(ReplacedFile&& other) noexcept;
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // Opens the output that will replace path.
  int open(const char* path);

  // Writes all the bytes, buffered.
  int write(const void* data, std::size_t size);

  // Flushes, syncs and closes the output, then renames it over the target.
  int commit();

  // After a commit() that returned 0, the errno of the folder's failed sync,
  // else 0: the new file is in place, but its name may not survive a crash.
  int folder_sync_error() const;

  // Removes the temporary file, if any; the target stays as it was.
  void abandon();

  // True while the file is open and nothing has failed.
  bool good() const;

  // True when the output is the target itself, written in place.
  bool in_place() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
