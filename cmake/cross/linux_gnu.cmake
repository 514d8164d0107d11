# What the cross builds for Debian's <triple>-g++ share; the file for each
# board sets PAV_CROSS_TRIPLE and CMAKE_SYSTEM_PROCESSOR, then includes this.
# The programs and tests are linked static, so qemu-user runs them as they
# are, without the board's shared libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${PAV_CROSS_TRIPLE}-g++)
# GoogleTest's own project also enables C.
set(CMAKE_C_COMPILER ${PAV_CROSS_TRIPLE}-gcc)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Headers, libraries and packages of the board only; programs of this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${PAV_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The board's libraries from Debian's packages for its architecture
# (PAV_CROSS_DEBIAN_ARCH), unpacked into a folder of their own, as
# tests/cross/cross_check.sh does, or / where they are installed with
# multiarch: searched as the board's own. A static build links static
# libraries only.
set(PAV_CROSS_LIBRARIES "" CACHE PATH "Folder with the board's libraries unpacked from Debian's packages")
if(PAV_CROSS_LIBRARIES)
  list(APPEND CMAKE_FIND_ROOT_PATH ${PAV_CROSS_LIBRARIES})
endif()
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# Tests, and the test discovery at build time, run the board's programs
# through qemu-user (or qemu-user-static) when it is installed.
find_program(PAV_CROSS_EMULATOR NAMES qemu-${PAV_CROSS_QEMU} qemu-${PAV_CROSS_QEMU}-static)
if(PAV_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PAV_CROSS_EMULATOR})
endif()

# GoogleTest built from Debian's sources (googletest, /usr/src/googletest) for
# the board, in place of an installed library of this machine's.
set(GTest_DIR ${CMAKE_CURRENT_LIST_DIR}/googletest CACHE PATH "GoogleTest built from source")
