# Cross build for IBM Z s390x, big-endian, with Debian's g++-s390x-linux-gnu:
#   cmake -B build/s390x -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-s390x.cmake
set(PAV_CROSS_TRIPLE s390x-linux-gnu)
set(PAV_CROSS_QEMU s390x)
set(PAV_CROSS_DEBIAN_ARCH s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross/linux_gnu.cmake)
