// The calls on files that differ between systems, behind one small set of
// functions: opening a file to read it at offsets or in order, what a name
// stands for, writing standard output, and the processors to read on. system_files.cpp holds them for
// POSIX systems, windows_file_system.cpp for Windows (with ReplacedFile's
// Windows side); nothing else calls the system on files.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>

// Offsets into a log can pass 2 GiB.
static_assert(sizeof(off_t) >= 8, "off_t must be 64 bits: build with _FILE_OFFSET_BITS=64");

// A file opened for reading, or the errno of why it could not be.
struct OpenedInput {
  int descriptor = -1;  // the C runtime's descriptor, -1 on failure
  int error_number = 0;
};

// Opens the named file for reading on a descriptor of its own; "-" is
// standard input. A folder opens, and fails on its first read.
OpenedInput open_input(const char* name);

// Closes a descriptor that open_input gave.
void close_input(int descriptor);

// One read at the offset, or from the stream when offset is -1, retried when
// a signal interrupts it: the bytes read, 0 at the end, or -1 with errno set.
// Reads at offsets are safe from several threads at once.
ssize_t read_input(int descriptor, char* buffer, std::size_t size, off_t offset);

// What a name or an open descriptor stands for.
struct FileStatus {
  bool regular = false;    // a regular file (not a folder, device or pipe)
  bool folder = false;
  std::int64_t size = 0;   // of a regular file
  std::uint64_t device = 0;  // with inode, the file's identity
  std::uint64_t inode = 0;
};

// The status of what the name (symlinks followed) stands for; "-" is
// standard input. Nothing when it cannot be found out, e.g. when nothing
// has the name.
std::optional<FileStatus> file_status(const char* name);
std::optional<FileStatus> descriptor_status(int descriptor);

// Writes all the bytes to standard output; 0 or the errno of the failure.
int write_standard_output(const char* data, std::size_t size);

// The processors the program may run on; 1 when the system does not say.
unsigned usable_processors();
