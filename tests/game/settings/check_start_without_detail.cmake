# A run tree whose archives lack "detail.qrd": the start fails with its one
# line on the terminal, and no settings are written.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/tree/qbd ${SCRATCH}/config/runtime)
file(COPY ${RUN_DIR}/Messages.dll ${RUN_DIR}/resources DESTINATION ${SCRATCH}/tree)
file(GLOB archives ${RUN_DIR}/qbd/*.qbd)
list(FILTER archives EXCLUDE REGEX "/qrdr\\.qbd$")
file(COPY ${archives} DESTINATION ${SCRATCH}/tree/qbd)
execute_process(COMMAND ${CMAKE_COMMAND} -E env KELVO_PLATFORM=headless KELVO_QUIT_AFTER_MS=300
                        XDG_CONFIG_HOME=${SCRATCH}/config XDG_RUNTIME_DIR=${SCRATCH}/config/runtime ${PROGRAM}
  WORKING_DIRECTORY ${SCRATCH}/tree RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 50)
file(GLOB_RECURSE hives ${SCRATCH}/config/*.reg)
file(REMOVE_RECURSE ${SCRATCH})
string(FIND "${err}" "detail.qrd is in neither the reader path nor qbd\\qrdr.qbd" at)
if(rc STREQUAL "0" OR at EQUAL -1)
  message(FATAL_ERROR "without detail.qrd the program ended with ${rc}, saying:\n${out}${err}")
endif()
if(hives)
  message(FATAL_ERROR "a start without its settings wrote ${hives}")
endif()
