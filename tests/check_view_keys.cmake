# Runs the program on Xvfb and presses F10 once the flight has begun: the
# main camera leaves the chase view, where the window's middle shows the sky
# above the jet, for the front view, where it shows the jet's nose.
# Through the launch (the loadout page's TAKEOFF, then Space at the
# catapult), then F10 (scan code 68) once the catapult stroke has let go of
# the jet: while the launch animation holds it the view keys are ignored.
include(${CMAKE_CURRENT_LIST_DIR}/flight_on_screen.cmake)
flight_on_screen("11000 key 68 down\n11100 key 68 up\n" 14000)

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
