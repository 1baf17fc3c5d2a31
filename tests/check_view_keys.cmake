# Runs the program on Xvfb and presses F10 once the flight has begun: the
# main camera leaves the chase view, where the window's middle shows the sky
# above the jet, for the front view, where it shows the jet's nose.
include(${CMAKE_CURRENT_LIST_DIR}/run_tree_copy.cmake)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
# Keys past the briefing's prompt and the loading wait (and again, which
# launches the jet), then F10 (scan code 68) once the catapult stroke has let
# go of the jet: while the launch animation holds it the view keys are ignored.
set(keys "")
include(${CMAKE_CURRENT_LIST_DIR}/space_presses.cmake)
space_presses(1000 5000 keys)
file(WRITE ${SCRATCH}/input.txt "${keys}7500 key 68 down\n7600 key 68 up\n")
include(${CMAKE_CURRENT_LIST_DIR}/xvfb_screen.cmake)
run_with_screen_copies("${PROGRAM} --fast-start" 800x600 KELVO_QUIT_AFTER_MS=10500 XDG_CONFIG_HOME=${CONFIG_HOME}
  KELVO_INPUT_SCRIPT=${SCRATCH}/input.txt)

function(check_shot shot var)
  read_xwd_header()
  set(faults "")
  # The window is centred: its middle is screen pixel (400, 300); the nose
  # lies a little below it.
  screen_pixel(480 320 middle)
  list(GET middle 2 blue)
  if(blue GREATER 150)
    string(APPEND faults "the window's middle is sky, not the jet's nose: ${middle}\n")
  endif()
  set(${var} "${faults}" PARENT_SCOPE)
endfunction()

check_last_copies()
