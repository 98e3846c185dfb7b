# Warnings everywhere; printf-style formats are checked as errors.
#
# GW_WERROR makes every warning an error. It is on in the test build
# (GW_SANITIZE) and in CI's builds of the other configurations, off in a
# user's own build, where a newer compiler's new warning must not stop it.
option(GW_WERROR "Treat every warning as an error" ${GW_SANITIZE})

add_compile_options(
  -Wall -Wextra -Wpedantic
  -Wformat=2 -Werror=format-nonliteral
  -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wnull-dereference
  -Wimplicit-fallthrough -Wundef -Wvla)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wformat-overflow=2 -Wformat-truncation=2)
endif()
if(GW_WERROR)
  add_compile_options(-Werror)
endif()

# With optimisation, GCC 12 reports these inside the standard library's own
# string and stream code, where nothing is wrong (its restrict, uninitialised
# and null checks see paths the library never takes). They stay on in the
# unoptimised test build.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-restrict -Wno-maybe-uninitialized -Wno-null-dereference)
endif()
