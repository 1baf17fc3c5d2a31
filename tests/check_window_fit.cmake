# Runs the program full screen on an X display without a window manager
# (Xvfb alone, 800 x 600), where the window keeps its 640 x 480 size, and
# checks the screen: the window in the middle shows the whole picture, the
# sky along its top rows and the cockpit and the sea along its bottom ones,
# and the screen around it stays black. A picture scaled for a full screen
# that never came would show only its lower part, magnified.
# Keys while the mission loads, for the briefing's prompt and the wait after
# it, and the loadout page's TAKEOFF, so that the flying frame draws the demo
# world until the quit.
include(${CMAKE_CURRENT_LIST_DIR}/flight_on_screen.cmake)
flight_on_screen("" 13000)

# Whether a pixel is of the picture's lower part (the cockpit's panel, the
# sea, the deck or the ground): neither the sky, bright and bluest, nor the
# cleared black.
function(is_ground rgb var)
  list(GET rgb 0 r)
  list(GET rgb 1 g)
  list(GET rgb 2 b)
  math(EXPR sum "${r} + ${g} + ${b}")
  set(ground TRUE)
  if(sum EQUAL 0 OR (sum GREATER 450 AND b GREATER r AND b GREATER g))
    set(ground FALSE)
  endif()
  set(${var} ${ground} PARENT_SCOPE)
endfunction()

# The faults of one copy of the screen, empty when it shows the picture whole.
function(check_shot shot var)
  read_xwd_header()
  set(faults "")
  # The window is centred: 80 .. 719 by 60 .. 539.
  foreach(x 100 400 700)
    # Above the horizon: sky or the cleared screen, never the lower part that
    # a magnified crop of the picture would put there.
    screen_pixel(${x} 64 top)
    is_ground("${top}" ground)
    if(ground)
      string(APPEND faults "the window's top row at x ${x} is not sky: ${top}\n")
    endif()
    screen_pixel(${x} 535 bottom)
    is_ground("${bottom}" ground)
    if(NOT ground)
      string(APPEND faults "the window's bottom row at x ${x} is sky or black: ${bottom}\n")
    endif()
  endforeach()
  # The picture's lower part reaches both sides of the window and no further.
  foreach(x 82 717)
    screen_pixel(${x} 500 side)
    is_ground("${side}" ground)
    if(NOT ground)
      string(APPEND faults "the window's side at x ${x} is sky or black: ${side}\n")
    endif()
  endforeach()
  faults_beside_window(faults 40,300 760,300 400,20 400,580)
  set(${var} "${faults}" PARENT_SCOPE)
endfunction()

check_last_copies()
