# Builds LINKED, which links the module HEADER belongs to and must compile, then UNLINKED,
# which does not link it and must fail because HEADER is not found (not for any other reason).
#   cmake -DBUILD_DIR=... -DLINKED=target -DUNLINKED=target -DHEADER=module/header.h -P ...

# build(TARGET RESULT OUTPUT): builds TARGET in BUILD_DIR; its exit code and what it printed.
function(build target result_var output_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

build(${LINKED} result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${LINKED}, which links the module of ${HEADER}, fails to build:\n${output}")
endif()

build(${UNLINKED} result output)
if(result EQUAL 0)
  message(FATAL_ERROR "${UNLINKED} includes ${HEADER} without linking its module, and builds")
endif()
# g++ says "HEADER: No such file or directory", clang "'HEADER' file not found".
string(REPLACE "." "\\." header_pattern "${HEADER}")
if(NOT output MATCHES "${header_pattern}'?:? (No such file or directory|file not found)")
  message(FATAL_ERROR "${UNLINKED} fails to build, but not for want of ${HEADER}:\n${output}")
endif()
message(STATUS "${LINKED} builds; ${UNLINKED} does not find ${HEADER}")
