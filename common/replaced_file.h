// ReplacedFile: an output file that takes the place of its target only when
// it is complete, so a failed or interrupted write leaves the earlier file.
#pragma once

#include <cstddef>
#include <memory>

// Writes go to a temporary file beside the target (after following symlinks
// to the final target), which commit() renames over it. A target that exists
// and is not a regular file (a device, a FIFO, a terminal) is written in
// place instead. Every call returns 0 or the errno of the failure; after a
// failure the file takes no more writes and commit() returns that failure.
// Destroying a file that was not committed removes its temporary file.
class ReplacedFile {
 public:
  ReplacedFile();
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // Opens the output that will replace path.
  int open(const char* path);

  // Writes all the bytes, buffered.
  int write(const void* data, std::size_t size);

  // Flushes, syncs and closes the output, then renames it over the target.
  int commit();

  // Removes the temporary file, if any; the target stays as it was.
  void abandon();

  // True while the file is open and nothing has failed.
  bool good() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
