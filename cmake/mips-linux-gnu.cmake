# The appliance's processor: big-endian 32-bit MIPS, with Debian's
# g++-mips-linux-gnu; programs built with it run here under qemu-mips
# (Debian's qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(GW_TARGET_TRIPLET mips-linux-gnu)
set(GW_TARGET_EMULATOR qemu-mips)
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
