# Fails unless LIBRARY exports exactly the 40 functions that the HEADERS declare, and needs no
# library but the system's.

function(matches_of text pattern result)
  string(REGEX MATCHALL "${pattern}" found "${text}")
  list(TRANSFORM found REPLACE "${pattern}" "\\1")
  list(SORT found)
  set(${result} ${found} PARENT_SCOPE)
endfunction()

file(GLOB headers ${HEADERS}/*.h)
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${headers} OUTPUT_VARIABLE declarations)
matches_of("${declarations}" "\nQVL_ISDN_API [a-z0-9_]+ ([A-Za-z0-9_]+)\\(" declared)

execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
if(LIBRARY MATCHES "\\.dll$")
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(\t[^\n]+\n)+" names "${dump}")
  matches_of("${names}" " ([^ \n]+)\n" exported)
  list(REMOVE_ITEM exported Table)
  matches_of("${dump}" "DLL Name: ([^\n]+)" needed)
  set(system "^(KERNEL32|msvcrt)\\.dll$")
else()
  execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE names)
  matches_of("${names}" " ([^ \n]+)\n" exported)
  matches_of("${dump}" "NEEDED +([^\n]+)" needed)
  set(system "^(libc|libm|libstdc\\+\\+|libgcc_s|ld-linux[-a-z0-9_]*)\\.so")
endif()

list(LENGTH declared count)
if(NOT count EQUAL 40 OR NOT exported STREQUAL declared)
  message(SEND_ERROR "Declared (${count}): ${declared}\nExported: ${exported}")
endif()

set(foreign ${needed})
list(FILTER foreign EXCLUDE REGEX "${system}")
if(foreign OR NOT needed)
  message(SEND_ERROR "The library needs: ${needed}")
endif()
