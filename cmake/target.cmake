# The programs the tests run, and the byte order of the files they share.
#
# A native build tests its own pagewright and mdmrelay. Two builds together
# test a cross build (./run test --target ARCH):
#
#   build/ARCH-test   the cross build (cmake/<triplet>.cmake): the programs
#                     and their unit tests, which CTest runs under the
#                     emulator; the bench programs those tests start come
#                     from GW_BENCH_PROGRAMS (the native build below);
#   build/ARCH-bench  a native build with GW_TARGET=ARCH: the bench, the
#                     page cases and the daemon scenarios, which start the
#                     programs of GW_TARGET_PROGRAMS through the emulator and
#                     write every binary fixture in the target's byte order
#                     (GW_PROGRAMS_BIG_ENDIAN, bench/common/byte_order.h).
#
# The emulator is started through a link named after the program
# (emulated/mdmrelay -> qemu-mips), so that the kernel names the process
# after the program: a page signals only a process called mdmrelay.
set(GW_TARGET "" CACHE STRING "Architecture of the cross-built programs under test (mips, armhf); empty: this build's own")
set(GW_TARGET_PROGRAMS "" CACHE PATH "Build tree of the cross-built programs that the tests run (with GW_TARGET)")
set(GW_BENCH_PROGRAMS "" CACHE PATH "Native build tree whose bench programs a cross build's tests start")

# gw_target_facts(ARCH): sets gw_triplet, gw_emulator and gw_big_endian.
function(gw_target_facts arch)
  if(arch STREQUAL "mips")
    set(triplet mips-linux-gnu)
    set(emulator qemu-mips)
    set(big 1)
  elseif(arch STREQUAL "armhf")
    set(triplet arm-linux-gnueabihf)
    set(emulator qemu-arm)
    set(big 0)
  else()
    message(FATAL_ERROR "unknown target architecture '${arch}' (mips, armhf)")
  endif()
  set(gw_triplet ${triplet} PARENT_SCOPE)
  set(gw_emulator ${emulator} PARENT_SCOPE)
  set(gw_big_endian ${big} PARENT_SCOPE)
endfunction()

# gw_emulator_links(EMULATOR): links named after the shipped programs to the
# emulator in ${CMAKE_BINARY_DIR}/emulated; sets gw_emulated_dir.
function(gw_emulator_links emulator)
  find_program(emulator_path ${emulator} REQUIRED)
  set(dir ${CMAKE_BINARY_DIR}/emulated)
  file(MAKE_DIRECTORY ${dir})
  foreach(program pagewright mdmrelay)
    file(REMOVE ${dir}/${program})
    file(CREATE_LINK ${emulator_path} ${dir}/${program} SYMBOLIC)
  endforeach()
  set(gw_emulated_dir ${dir} PARENT_SCOPE)
endfunction()

# What tests/support hands the tests: where the programs under test are,
# how they start, where the bench programs are.
set(GW_PRODUCT_DIR ${CMAKE_BINARY_DIR})
set(GW_PRODUCT_EMULATOR_DIR "")
set(GW_BENCH_DIR ${CMAKE_BINARY_DIR})

if(CMAKE_CROSSCOMPILING)
  if(GW_TARGET)
    message(FATAL_ERROR "GW_TARGET names the target of a native build; a cross build is its own")
  endif()
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 emulator)
    gw_emulator_links(${emulator})
    set(GW_PRODUCT_EMULATOR_DIR ${gw_emulated_dir})
  endif()
  if(GW_BENCH_PROGRAMS)
    set(GW_BENCH_DIR ${GW_BENCH_PROGRAMS})
  endif()
elseif(GW_TARGET)
  gw_target_facts(${GW_TARGET})
  if(NOT GW_TARGET_PROGRAMS)
    message(FATAL_ERROR "GW_TARGET needs GW_TARGET_PROGRAMS, the cross build of the programs")
  endif()
  gw_emulator_links(${gw_emulator})
  set(GW_PRODUCT_DIR ${GW_TARGET_PROGRAMS})
  set(GW_PRODUCT_EMULATOR_DIR ${gw_emulated_dir})
  # Everything of this build that reads or writes the programs' binary
  # files (fixtures, stand-ins) does so in the target's order.
  add_compile_definitions(GW_PROGRAMS_BIG_ENDIAN=${gw_big_endian})
endif()
