# Fails unless LIBRARY's dynamic symbol table defines exactly the functions listed as global
# in EXPORTS. Run with cmake -P.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "list symbols ${LIBRARY}: nm exited with ${status}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(actual "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>", where only code and data symbols count.
  if(line MATCHES "^[0-9a-f]+ [TDBRW] ([^@ ]+)")
    list(APPEND actual ${CMAKE_MATCH_1})
  endif()
endforeach()

file(READ ${EXPORTS} map)
string(REGEX MATCH "global:([^:]*)local:" section "${map}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" expected "${CMAKE_MATCH_1}")

list(SORT actual)
list(SORT expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "exports of ${LIBRARY}: want ${expected}, have ${actual}")
endif()
