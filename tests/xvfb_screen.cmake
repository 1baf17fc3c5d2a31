# What the window tests share: the program run on Xvfb while its frame
# buffer is copied every half second, the pixels of a copy, and the check of
# the last copies, newest first (one that passes is enough: a copy may catch
# the screen between two frames). Include after setting SCRATCH.
if(NOT XVFB_RUN)
  message(FATAL_ERROR "xvfb-run not found: install the packages xvfb and xauth (.ci/packages)")
endif()

# Runs COMMAND (the program and its arguments, one string) on a screen of
# SIZE (WxH) with the variables of ENV set; the copies go to
# ${SCRATCH}/shot_N.xwd, the last twelve kept (a sanitizer build may take
# seconds to end after its window is gone). With WINDOW_MANAGER set, that
# program manages the screen's windows from before the start to the end: the
# program starts once the manager has marked the root window (WM_CHECK, the
# xprop program), else it could find the screen unmanaged.
# Fails unless the program ends with 0 and a copy was taken; sets out and err.
function(run_with_screen_copies command size)
  set(script "${command} & pid=$!; n=0; while kill -0 $pid 2>/dev/null; do n=$((n+1)); cp ${SCRATCH}/Xvfb_screen0 ${SCRATCH}/shot_$n.xwd; rm -f ${SCRATCH}/shot_$((n-12)).xwd; sleep 0.5; done; wait $pid")
  if(WINDOW_MANAGER)
    set(wait "w=0; until ${WM_CHECK} -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do w=$((w+1)); if [ $w -gt 300 ]; then echo 'the window manager did not start' >&2; kill $wm; exit 3; fi; sleep 0.1; done")
    set(script "${WINDOW_MANAGER} & wm=$!; ${wait}; ${script}; rc=$?; kill $wm; exit $rc")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=KELVO_PLATFORM --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER
            ${ARGN} XDG_RUNTIME_DIR=${SCRATCH} SDL_RENDER_DRIVER=software
            SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy
            ${XVFB_RUN} -a -s "-screen 0 ${size}x24 -fbdir ${SCRATCH}" sh -c "${script}"
    WORKING_DIRECTORY ${RUN_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE run_out ERROR_VARIABLE run_err TIMEOUT 150)
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "the program ended with ${rc}\n${run_out}${run_err}")
  endif()
  file(GLOB shots ${SCRATCH}/shot_*.xwd)
  if(NOT shots)
    message(FATAL_ERROR "no copy of the screen was taken\n${run_out}${run_err}")
  endif()
  set(out "${run_out}" PARENT_SCOPE)
  set(err "${run_err}" PARENT_SCOPE)
endfunction()

# A big-endian 32-bit field of the XWD header of ${shot}.
function(xwd_field offset var)
  file(READ ${shot} hex OFFSET ${offset} LIMIT 4 HEX)
  math(EXPR value "0x${hex}")
  set(${var} ${value} PARENT_SCOPE)
endfunction()

# Red, green and blue of screen pixel (x, y) of ${shot}: 32-bit pixels, blue
# first; header_size, bytes_per_line and colours come from read_xwd_header.
function(screen_pixel x y var)
  math(EXPR at "${header_size} + ${colours} * 12 + ${y} * ${bytes_per_line} + ${x} * 4")
  file(READ ${shot} hex OFFSET ${at} LIMIT 3 HEX)
  pixel_rgb(${hex} rgb)
  set(${var} "${rgb}" PARENT_SCOPE)
endfunction()

# Red, green and blue of a pixel read as hex digits, blue first.
function(pixel_rgb hex var)
  string(SUBSTRING ${hex} 0 2 b)
  string(SUBSTRING ${hex} 2 2 g)
  string(SUBSTRING ${hex} 4 2 r)
  math(EXPR r "0x${r}")
  math(EXPR g "0x${g}")
  math(EXPR b "0x${b}")
  set(${var} "${r};${g};${b}" PARENT_SCOPE)
endfunction()

# The faults of the screen beside the window: each of POINTS ("x;y" each)
# of ${shot} that is not black; appended to var.
function(faults_beside_window var)
  set(faults "${${var}}")
  foreach(point ${ARGN})
    string(REPLACE "," ";" xy ${point})
    list(GET xy 0 x)
    list(GET xy 1 y)
    screen_pixel(${x} ${y} outside)
    if(NOT outside STREQUAL "0;0;0")
      string(APPEND faults "the screen beside the window at ${x}, ${y} is not black: ${outside}\n")
    endif()
  endforeach()
  set(${var} "${faults}" PARENT_SCOPE)
endfunction()

macro(read_xwd_header)
  xwd_field(0 header_size)
  xwd_field(48 bytes_per_line)
  xwd_field(76 colours)
endmacro()

# Passes when check_shot(shot faults) finds nothing in one of the copies;
# else fails with the faults of each.
function(check_last_copies)
  file(GLOB shots ${SCRATCH}/shot_*.xwd)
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
endfunction()
