// The errors of Windows as errno values: a Windows error code becomes the
// C runtime's errno value, as the runtime's own file calls would set it.
#include <windows.h>

#include <cerrno>

#include "platform/io_error.h"

int errno_of(SystemErrorCode code) {
  // The pairs the C runtime itself uses for these codes.
  struct Pair {
    DWORD code;
    int error_number;
  };
  static constexpr Pair kPairs[] = {
      {ERROR_FILE_NOT_FOUND, ENOENT},       {ERROR_PATH_NOT_FOUND, ENOENT},
      {ERROR_INVALID_DRIVE, ENOENT},        {ERROR_BAD_NETPATH, ENOENT},
      {ERROR_BAD_NET_NAME, ENOENT},         {ERROR_INVALID_NAME, ENOENT},
      {ERROR_BAD_PATHNAME, ENOENT},         {ERROR_FILENAME_EXCED_RANGE, ENOENT},
      {ERROR_TOO_MANY_OPEN_FILES, EMFILE},  {ERROR_ACCESS_DENIED, EACCES},
      {ERROR_SHARING_VIOLATION, EACCES},    {ERROR_LOCK_VIOLATION, EACCES},
      {ERROR_WRITE_PROTECT, EACCES},        {ERROR_CURRENT_DIRECTORY, EACCES},
      {ERROR_NETWORK_ACCESS_DENIED, EACCES}, {ERROR_INVALID_HANDLE, EBADF},
      {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},    {ERROR_OUTOFMEMORY, ENOMEM},
      {ERROR_NOT_ENOUGH_QUOTA, ENOMEM},     {ERROR_FILE_EXISTS, EEXIST},
      {ERROR_ALREADY_EXISTS, EEXIST},       {ERROR_DISK_FULL, ENOSPC},
      {ERROR_HANDLE_DISK_FULL, ENOSPC},     {ERROR_BROKEN_PIPE, EPIPE},
      {ERROR_NO_DATA, EPIPE},               {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
      {ERROR_NOT_SAME_DEVICE, EXDEV},       {ERROR_INVALID_PARAMETER, EINVAL},
      {ERROR_INVALID_FUNCTION, EINVAL},     {ERROR_NEGATIVE_SEEK, EINVAL},
  };
  for (const Pair& pair : kPairs) {
    if (pair.code == code) return pair.error_number;
  }
  return EINVAL;  // the runtime's own choice for a code it does not know
}
