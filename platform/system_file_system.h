// SystemFileSystem: the FileSystem of the system the program is built for,
// which the programs' top levels make.
#pragma once

#ifdef _WIN32
#include "platform/windows_file_system.h"
using SystemFileSystem = WindowsFileSystem;
#else
#include "platform/linux_file_system.h"
using SystemFileSystem = LinuxFileSystem;
#endif
