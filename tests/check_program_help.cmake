# `kelvo --help` lists every option and ends with code 0 before it opens a
# window: no display is set, so a window would have ended it with code 1.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=KELVO_PLATFORM ${PROGRAM} --help
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "kelvo --help ended with ${rc}\n${out}${err}")
endif()
foreach(option "--fast-start" "--mission T M" "--world FILE.gs" "--software" "--accelerator N" "--video-mode N"
               "--cd-track N" "--joystick on|off" "--full-hud on|off" "--menu" "--debug-commands" "--seed N" "--help")
  string(FIND "${out}" "${option}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "kelvo --help does not list ${option}:\n${out}")
  endif()
endforeach()
execute_process(COMMAND ${PROGRAM} --no-such-option RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(NOT rc STREQUAL "2" OR NOT err MATCHES "unknown option --no-such-option")
  message(FATAL_ERROR "an unknown option ended with ${rc}, not 2 with a line:\n${out}${err}")
endif()
