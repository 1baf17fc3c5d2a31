# flight_on_screen(EXTRA_KEYS QUIT_MS): the program run on Xvfb (800 x 600)
# in a copy of the run tree into the first mission's flight: Space past the
# briefing's prompt and the loading wait and again at the catapult, the
# loadout page's TAKEOFF clicked between them, then the input-script lines
# EXTRA_KEYS, until the quit at QUIT_MS. A macro: the run tree's copy sets
# RUN_DIR and PROGRAM for the caller.
macro(flight_on_screen extra_keys quit_ms)
  include(${CMAKE_CURRENT_LIST_DIR}/run_tree_copy.cmake)
  file(REMOVE_RECURSE ${SCRATCH})
  file(MAKE_DIRECTORY ${SCRATCH})
  set(keys "")
  include(${CMAKE_CURRENT_LIST_DIR}/takeoff_clicks.cmake)
  launch_keys(9000 keys)
  file(WRITE ${SCRATCH}/input.txt "${keys}${extra_keys}")
  include(${CMAKE_CURRENT_LIST_DIR}/xvfb_screen.cmake)
  run_with_screen_copies("${PROGRAM} --fast-start" 800x600 KELVO_QUIT_AFTER_MS=${quit_ms}
    XDG_CONFIG_HOME=${CONFIG_HOME} KELVO_INPUT_SCRIPT=${SCRATCH}/input.txt)
endmacro()
