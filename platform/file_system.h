// FileSystem: every call both programs make on files, behind one small
// interface: opening a file to read it at offsets or in order, asking what a
// name is, writing a new file that takes the place of its target only when
// it is complete, and removing a file. This is the one place a port to
// another operating system changes: it provides its own FileSystem beside
// the Linux one. The programs'
// top levels make the real one; tests and fuzz targets may hand in one of
// their own (tests/support: files in memory, files that fail) instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/io_error.h"

// What one read gave: its bytes, and whether it met the end or failed. A
// failure is the IoError made where the system's error appeared (a read of
// the file system, or the decoding of its bytes); its name is given by the
// reader that knows the file by the user's name.
struct ReadResult {
  std::size_t got = 0;     // bytes read, also before a failure
  bool at_end = false;     // the end of the file came before the buffer was full
  IoResult error;          // the failed read; got counts the bytes before it

  bool failed() const { return error.has_value(); }
};

// A file open for reading. Interrupted calls are retried inside, and short
// reads continued, so a result is short only at the end or on a failure.
class InputFile {
 public:
  virtual ~InputFile() = default;

  // True for a regular file, which read_at can read anywhere; false for a
  // stream (a pipe, a terminal, a directory), which only read_next can read.
  virtual bool seekable() const = 0;

  // The size the file had when it was opened; 0 for a stream.
  virtual std::int64_t size_at_open() const = 0;

  // Fills the buffer from the offset on, as far as the file reaches. Safe to
  // call from several threads at once.
  virtual ReadResult read_at(std::int64_t offset, char* buffer, std::size_t size) const = 0;

  // Fills the buffer with the next bytes of the file in order, from its
  // start, as far as it reaches; the one way to read a stream. One thread at
  // a time.
  virtual ReadResult read_next(char* buffer, std::size_t size) = 0;
};

// A new file that takes the place of its target only when committed, so a
// failed or interrupted write leaves the earlier file. Every call returns
// nothing or the first failure, made where the system's error appeared and
// unnamed (the writer that knows the file by the user's name names it);
// after a failure the file takes no more writes and commit returns that
// failure, the target left as it was. Destroying a file that was not
// committed leaves the target as it was.
class ReplacementFile {
 public:
  virtual ~ReplacementFile() = default;

  // Writes all the bytes (buffered, perhaps); a failure is a kWrite.
  virtual IoResult write(const void* data, std::size_t size) = 0;

  // Makes the file complete and lasting and puts it in place of its target;
  // a failure is a kWrite.
  virtual IoResult commit() = 0;

  // After a commit that put the file in place: nothing, or the kSyncFolder
  // failure of making its new name lasting (the folder's sync), when the new
  // file is in place all the same.
  virtual IoResult folder_sync_error() const { return std::nullopt; }
};

// What a name stands for, with standard input for "-".
struct FileStatus {
  bool regular = false;
  std::int64_t size = 0;     // a regular file's bytes
  std::uint64_t device = 0;  // with inode, the file's identity
  std::uint64_t inode = 0;
  bool folder = false;       // a folder (directory)
  std::int64_t modified = 0; // the last modification, in seconds since 1970 (UTC)
};

// A file opened, or why it could not be: a kOpen failure, unnamed.
template <typename File>
struct Opened {
  std::unique_ptr<File> file;  // nullptr when error is set
  IoResult error;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the named file for reading; "-" is standard input.
  virtual Opened<InputFile> open_for_reading(const char* name) = 0;

  // Opens the new file that will replace the named one. A target that
  // exists and is not a regular file (a device, a FIFO, a terminal) is
  // written in place.
  virtual Opened<ReplacementFile> open_replacement(const char* name) = 0;

  // What the name (symlinks followed) stands for; "-" is standard input.
  // Nothing when it cannot be found out, e.g. when nothing has the name.
  virtual std::optional<FileStatus> status(const char* name) = 0;

  // Removes the named file; nothing, or the kRemove failure, unnamed.
  virtual IoResult remove(const char* name) = 0;

  // Gives the complete file from the name to as well, only when nothing
  // has that name (not even a symbolic link), and makes the new name
  // lasting (the folder's sync); nothing, or the kWrite failure, unnamed
  // (EEXIST when the name is taken).
  virtual IoResult link_new(const char* from, const char* to) = 0;

  // What standard output is; nothing when it cannot be found out.
  virtual std::optional<FileStatus> standard_output_status() = 0;

  // True when standard output is a terminal, which a program hands its text
  // to line by line.
  virtual bool standard_output_is_terminal() = 0;

  // Writes all the bytes to standard output; nothing or the kWrite failure.
  virtual IoResult write_standard_output(const char* data, std::size_t size) = 0;

  // After the last write to standard output: nothing, or the kWrite failure
  // the system tells only now. A file system that reports a failed write
  // only when the file is closed (NFS) does so on closing any descriptor of
  // it, so a copy of standard output is closed, and standard output itself
  // stays open for whatever runs after.
  virtual IoResult finish_standard_output() = 0;
};
