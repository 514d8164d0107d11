# Cross build for 32-bit ARM with hardware floating point (a
# Raspberry Pi on a 32-bit system), with Debian's g++-arm-linux-gnueabihf:
#   cmake -B build/armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake
set(PAV_CROSS_TRIPLE arm-linux-gnueabihf)
set(PAV_CROSS_QEMU arm)
set(PAV_CROSS_DEBIAN_ARCH armhf)
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross/linux_gnu.cmake)
