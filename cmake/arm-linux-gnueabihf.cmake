# 32-bit ARM, hard-float (little-endian, unsigned char), with Debian's
# g++-arm-linux-gnueabihf; programs built with it run here under qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(GW_TARGET_TRIPLET arm-linux-gnueabihf)
set(GW_TARGET_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
