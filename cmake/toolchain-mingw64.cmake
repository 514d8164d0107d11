# Build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix,
# the compiler with POSIX threads, which std::thread needs):
#   cmake -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
# The programs and tests are linked static, C and C++ runtimes and threads
# included, so pav.exe and pav-export.exe run alone, without DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PAV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER ${PAV_MINGW_TRIPLE}-g++-posix)
# GoogleTest's own project also enables C.
set(CMAKE_C_COMPILER ${PAV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_RC_COMPILER ${PAV_MINGW_TRIPLE}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Headers, libraries and packages of Windows only; programs of this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${PAV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The libraries of packaging/windows_libraries.sh (liblzma, libzstd and SQLite
# built from Debian's sources), in a folder of their own: searched as the
# system's own.
set(PAV_WINDOWS_LIBRARIES "" CACHE PATH "Folder with the libraries packaging/windows_libraries.sh built")
if(PAV_WINDOWS_LIBRARIES)
  list(APPEND CMAKE_FIND_ROOT_PATH ${PAV_WINDOWS_LIBRARIES})
endif()
# Static libraries only (zlib for gzip'd logs, from libz-mingw-w64-dev, and
# the libraries above), so the programs stay free of DLLs. CMake's Windows
# platform file, read after this file, puts the import libraries (.dll.a)
# first again; the file named here sets it back once project() is done.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_PROJECT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/cross/static_libraries.cmake)

# Tests, and the test discovery at build time, run the Windows programs
# through Wine when it is installed (Debian's wine64 keeps its loader out of
# the PATH).
find_program(PAV_CROSS_EMULATOR NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(PAV_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PAV_CROSS_EMULATOR})
endif()

# GoogleTest built from Debian's sources for Windows, as for the other boards.
set(GTest_DIR ${CMAKE_CURRENT_LIST_DIR}/cross/googletest CACHE PATH "GoogleTest built from source")
