# What the cross toolchain files share: Debian's cross compiler of
# GW_TARGET_TRIPLET, its library tree as the only place to look for
# libraries and headers, and qemu-user to run what it builds (CTest runs
# the unit tests through CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_C_COMPILER ${GW_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${GW_TARGET_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${GW_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# -L: where the emulator finds the target's dynamic loader and C library
# (the shipped programs are static and need none; the tests may not be).
set(CMAKE_CROSSCOMPILING_EMULATOR ${GW_TARGET_EMULATOR} -L /usr/${GW_TARGET_TRIPLET})
