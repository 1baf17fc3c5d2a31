# Two copies started together: exactly one runs (and ends by itself with code
# 0), the other is refused at once with a line on stderr and a non-zero code.
include(${CMAKE_CURRENT_LIST_DIR}/run_tree_copy.cmake)
file(MAKE_DIRECTORY ${CONFIG_HOME}/runtime-single)
set(env ${CMAKE_COMMAND} -E env KELVO_PLATFORM=headless KELVO_QUIT_AFTER_MS=3000 XDG_CONFIG_HOME=${CONFIG_HOME}
        XDG_RUNTIME_DIR=${CONFIG_HOME}/runtime-single)
# A pipeline: both processes run at the same time.
execute_process(COMMAND ${env} ${PROGRAM} COMMAND ${env} ${PROGRAM}
  WORKING_DIRECTORY ${RUN_DIR} RESULTS_VARIABLE codes OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
list(GET codes 0 first)
list(GET codes 1 second)
if(first STREQUAL "0")
  set(refused ${second})
else()
  set(refused ${first})
  set(first ${second})
endif()
string(FIND "${err}" "already running" said)
if(NOT first STREQUAL "0" OR refused STREQUAL "0" OR said EQUAL -1)
  message(FATAL_ERROR "two copies ended with ${codes}, saying:\n${out}${err}")
endif()
