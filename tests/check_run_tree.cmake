# The program started outside its run tree: from anywhere it takes the run
# tree the build put beside it; a copy with no run tree beside it ends at
# once with one line naming both places it looked in.
include(${CMAKE_CURRENT_LIST_DIR}/run_tree_copy.cmake)
file(REMOVE ${RUN_DIR}/kelvo.out)
file(MAKE_DIRECTORY ${CONFIG_HOME}/runtime)
execute_process(COMMAND ${CMAKE_COMMAND} -E env KELVO_PLATFORM=headless KELVO_QUIT_AFTER_MS=300
                        XDG_CONFIG_HOME=${CONFIG_HOME} XDG_RUNTIME_DIR=${CONFIG_HOME}/runtime ${PROGRAM}
  WORKING_DIRECTORY ${ELSEWHERE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 50)
if(NOT rc STREQUAL "0" OR NOT EXISTS ${RUN_DIR}/kelvo.out)
  message(FATAL_ERROR "started in ${ELSEWHERE}, the program ended with ${rc} without its run tree\n${out}${err}")
endif()

set(lonely ${SCRATCH}/bin)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${lonely})
file(COPY ${PROGRAM} DESTINATION ${lonely})
get_filename_component(name ${PROGRAM} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E env KELVO_PLATFORM=headless KELVO_QUIT_AFTER_MS=300 ${lonely}/${name}
  WORKING_DIRECTORY ${SCRATCH} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 50)
file(REMOVE_RECURSE ${SCRATCH})
string(FIND "${err}" "Messages.dll is neither in ${SCRATCH} nor in the run tree ${SCRATCH}/run/game" at)
if(rc STREQUAL "0" OR at EQUAL -1)
  message(FATAL_ERROR "without a run tree the program ended with ${rc}, saying:\n${out}${err}")
endif()
