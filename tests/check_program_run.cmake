# Runs the program headless in its run tree and checks that it ends by itself
# with code 0, leaving both logs with their header and the engine's start.
# Its settings go to CONFIG_HOME, inside the build tree.
file(REMOVE ${RUN_DIR}/kelvo.out ${RUN_DIR}/kelvo.err)
execute_process(COMMAND ${CMAKE_COMMAND} -E env KELVO_PLATFORM=headless KELVO_QUIT_AFTER_MS=2000
                        XDG_CONFIG_HOME=${CONFIG_HOME} ${PROGRAM}
  WORKING_DIRECTORY ${RUN_DIR} RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "the program ended with ${rc}")
endif()
foreach(log kelvo.out kelvo.err)
  if(NOT EXISTS ${RUN_DIR}/${log})
    message(FATAL_ERROR "no ${log} in ${RUN_DIR}")
  endif()
  file(READ ${RUN_DIR}/${log} text)
  string(FIND "${text}" "File started\n---\n" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "${log} does not begin with its header:\n${text}")
  endif()
endforeach()
file(READ ${RUN_DIR}/kelvo.out text)
string(FIND "${text}" "qInInit:  " at)
if(at EQUAL -1)
  message(FATAL_ERROR "the engine did not start:\n${text}")
endif()
