// Writing every byte to a descriptor, for the programs' outputs on Linux.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/interrupted.h"
#include "platform/write_all.h"

// Writes all the bytes to fd, continuing short writes and retrying
// interrupted ones. Returns 0, or the errno of the failure (ENOSPC for a
// write that takes nothing).
inline int write_all_to(int fd, const char* data, std::size_t size) {
  return write_all(
      [fd](const char* bytes, std::size_t left) -> long long {
        const ssize_t wrote = retry_interrupted([&] { return ::write(fd, bytes, left); });
        return wrote < 0 ? -errno : wrote;
      },
      data, size);
}
