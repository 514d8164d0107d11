# Cross build for 64-bit ARM (a Raspberry Pi 3, 4 or 5 on a
# 64-bit system), with Debian's g++-aarch64-linux-gnu:
#   cmake -B build/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake
set(PAV_CROSS_TRIPLE aarch64-linux-gnu)
set(PAV_CROSS_QEMU aarch64)
set(PAV_CROSS_DEBIAN_ARCH arm64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross/linux_gnu.cmake)
