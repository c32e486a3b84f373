# Fails unless LIBRARY exports exactly the functions listed as global in EXPORTS. Run with
# cmake -P, with NM for an ELF shared object (its dynamic symbol table) or OBJDUMP for a
# Windows DLL (its export table).
if(OBJDUMP)
  set(lister ${OBJDUMP} -p)
  # "\t[<ordinal>] <name>" in the table of name pointers.
  set(export_line "^\t\\[ *[0-9]+\\] ([A-Za-z_][A-Za-z0-9_]*)$")
else()
  set(lister ${NM} -D --defined-only)
  # "<address> <type> <name>", where only code and data symbols count.
  set(export_line "^[0-9a-f]+ [TDBRW] ([^@ ]+)")
endif()
execute_process(COMMAND ${lister} ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "list symbols ${LIBRARY}: ${lister} exited with ${status}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(actual "")
foreach(line IN LISTS lines)
  if(line MATCHES "${export_line}")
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
