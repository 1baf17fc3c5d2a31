# Runs the program full screen on an X display without a window manager
# (Xvfb alone, 800 x 600), where the window keeps its 640 x 480 size, and
# checks the screen: the window in the middle shows the whole picture, no
# ground along its top rows and the ground along its bottom ones, and the
# screen around it stays black. A picture scaled for a full screen that
# never came would show only its lower part, magnified.
if(NOT XVFB_RUN)
  message(FATAL_ERROR "xvfb-run not found: install the packages xvfb and xauth (.ci/packages)")
endif()
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
# A key once the mission has loaded (and again), so that the flying frame
# draws the demo world until the quit.
file(WRITE ${SCRATCH}/input.txt "1000 key 57 down\n1100 key 57 up\n2500 key 57 down\n2600 key 57 up\n")
# The screen's frame buffer is copied every half second while the program
# runs; the last copies are checked, newest first, and one that shows the
# picture whole passes (a copy may catch the screen between two frames).
set(script "${PROGRAM} & pid=$!; n=0; while kill -0 $pid 2>/dev/null; do n=$((n+1)); cp ${SCRATCH}/Xvfb_screen0 ${SCRATCH}/shot_$n.xwd; rm -f ${SCRATCH}/shot_$((n-4)).xwd; sleep 0.5; done; wait $pid")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=KELVO_PLATFORM --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER
          KELVO_QUIT_AFTER_MS=6000 XDG_CONFIG_HOME=${CONFIG_HOME}
          KELVO_INPUT_SCRIPT=${SCRATCH}/input.txt XDG_RUNTIME_DIR=${SCRATCH} SDL_RENDER_DRIVER=software
          SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy
          ${XVFB_RUN} -a -s "-screen 0 800x600x24 -fbdir ${SCRATCH}" sh -c "${script}"
  WORKING_DIRECTORY ${RUN_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 150)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "the program ended with ${rc}\n${out}${err}")
endif()
file(GLOB shots ${SCRATCH}/shot_*.xwd)
if(NOT shots)
  message(FATAL_ERROR "no copy of the screen was taken\n${out}${err}")
endif()

# A big-endian 32-bit field of the XWD header.
function(xwd_field offset var)
  file(READ ${shot} hex OFFSET ${offset} LIMIT 4 HEX)
  math(EXPR value "0x${hex}")
  set(${var} ${value} PARENT_SCOPE)
endfunction()
# Red, green and blue of screen pixel (x, y): 32-bit pixels, blue first.
function(screen_pixel x y var)
  math(EXPR at "${header_size} + ${colours} * 12 + ${y} * ${bytes_per_line} + ${x} * 4")
  file(READ ${shot} hex OFFSET ${at} LIMIT 3 HEX)
  string(SUBSTRING ${hex} 0 2 b)
  string(SUBSTRING ${hex} 2 2 g)
  string(SUBSTRING ${hex} 4 2 r)
  math(EXPR r "0x${r}")
  math(EXPR g "0x${g}")
  math(EXPR b "0x${b}")
  set(${var} "${r};${g};${b}" PARENT_SCOPE)
endfunction()

# Whether a pixel is ground: red or green, bright and above its blue (the
# sky is blue or the cleared black).
function(is_ground rgb var)
  list(GET rgb 0 r)
  list(GET rgb 1 g)
  list(GET rgb 2 b)
  set(ground FALSE)
  if((r GREATER 60 AND r GREATER b) OR (g GREATER 60 AND g GREATER b))
    set(ground TRUE)
  endif()
  set(${var} ${ground} PARENT_SCOPE)
endfunction()

# The faults of one copy of the screen, empty when it shows the picture whole.
function(check_shot shot var)
  xwd_field(0 header_size)
  xwd_field(48 bytes_per_line)
  xwd_field(76 colours)
  set(faults "")
  # The window is centred: 80 .. 719 by 60 .. 539.
  foreach(x 100 400 700)
    # Above the horizon: sky or the cleared screen, never the ground that a
    # magnified crop of the picture's lower part would put there.
    screen_pixel(${x} 64 top)
    is_ground("${top}" ground)
    if(ground)
      string(APPEND faults "the window's top row at x ${x} is ground, not sky: ${top}\n")
    endif()
    screen_pixel(${x} 535 bottom)
    is_ground("${bottom}" ground)
    if(NOT ground)
      string(APPEND faults "the window's bottom row at x ${x} is not ground: ${bottom}\n")
    endif()
  endforeach()
  # The ground reaches both sides of the window and no further.
  foreach(x 82 717)
    screen_pixel(${x} 500 side)
    is_ground("${side}" ground)
    if(NOT ground)
      string(APPEND faults "the window's side at x ${x} is not ground: ${side}\n")
    endif()
  endforeach()
  foreach(point "40;300" "760;300" "400;20" "400;580")
    list(GET point 0 x)
    list(GET point 1 y)
    screen_pixel(${x} ${y} outside)
    if(NOT outside STREQUAL "0;0;0")
      string(APPEND faults "the screen beside the window at ${x}, ${y} is not black: ${outside}\n")
    endif()
  endforeach()
  set(${var} "${faults}" PARENT_SCOPE)
endfunction()

list(SORT shots COMPARE NATURAL ORDER DESCENDING)
set(report "")
foreach(shot ${shots})
  check_shot(${shot} faults)
  if(NOT faults)
    return()
  endif()
  get_filename_component(name ${shot} NAME)
  string(APPEND report "${name}:\n${faults}")
endforeach()
message(FATAL_ERROR "${report}(the copies are kept in ${SCRATCH})")
