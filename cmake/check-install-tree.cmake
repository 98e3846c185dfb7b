# Run by CTest (test install_tree): installs BUILD into a fresh DESTDIR and
# checks that it holds what the appliance carries and nothing else (no bench
# program, no test, no library).
#   cmake -DBUILD=<build dir> -DDEST=<scratch dir> -P check-install-tree.cmake
file(REMOVE_RECURSE ${DEST})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DEST}
                        ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
file(GLOB_RECURSE got RELATIVE ${DEST} ${DEST}/*)
list(SORT got)
set(want usr/bin/pagewright usr/sbin/mdmrelay)
foreach(i RANGE 7)
  list(APPEND want usr/share/corvane-gateway/defaults/config/mdm${i}_initstrings)
endforeach()
list(APPEND want usr/share/corvane-gateway/defaults/config/http_server_conf
                 usr/share/corvane-gateway/defaults/config/mung.conf)
list(SORT want)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "install tree:\n  ${got}\nwanted:\n  ${want}")
endif()
foreach(program usr/bin/pagewright usr/sbin/mdmrelay)
  file(READ ${DEST}/${program} magic LIMIT 4 HEX)
  execute_process(COMMAND test -x ${DEST}/${program} RESULT_VARIABLE not_executable)
  if(NOT magic STREQUAL "7f454c46" OR NOT not_executable EQUAL 0)
    message(FATAL_ERROR "${program} is not an executable program")
  endif()
endforeach()
