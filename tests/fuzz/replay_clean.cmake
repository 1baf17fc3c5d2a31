# Replays a harness on its seed files with TMPDIR pointed at an empty
# directory of its own (SHM, on a tmpfs, where it can be made; else TMP),
# and fails when the harness left anything there.
#   cmake -DHARNESS=bin -DSEEDS=dir -DSHM=dir -DTMP=dir -P replay_clean.cmake
file(REMOVE_RECURSE ${SHM})
execute_process(COMMAND ${CMAKE_COMMAND} -E make_directory ${SHM} RESULT_VARIABLE made ERROR_QUIET)
if(made EQUAL 0)
  set(TMP ${SHM})
else()
  file(REMOVE_RECURSE ${TMP})
  file(MAKE_DIRECTORY ${TMP})
endif()
set(ENV{TMPDIR} ${TMP})
execute_process(COMMAND ${HARNESS} ${SEEDS} RESULT_VARIABLE rc)
file(GLOB left RELATIVE ${TMP} ${TMP}/*)
file(REMOVE_RECURSE ${TMP})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${HARNESS} failed: ${rc}")
endif()
if(left)
  message(FATAL_ERROR "${HARNESS} left in the temporary directory: ${left}")
endif()
