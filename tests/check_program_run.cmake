# Runs the program in its run tree and checks that it ends by itself with
# code 0, leaving both logs with their header and the engine's start. Its
# settings go to CONFIG_HOME, inside the build tree.
#
# Headless by default. With XVFB_RUN (the sanitizer suite) it runs on a real
# X display through xvfb-run, without KELVO_PLATFORM: the real-window path,
# where a leak or a sanitizer report fails the run. SDL then draws with its
# software renderer: a GL renderer would load Mesa's driver, which is
# unloaded before the leak check and leaves what it held looking lost (see
# .ci/lsan.supp).
include(${CMAKE_CURRENT_LIST_DIR}/run_tree_copy.cmake)
if(DEFINED XVFB_RUN)
  if(NOT XVFB_RUN)
    message(FATAL_ERROR "xvfb-run not found: install the packages xvfb and xauth (.ci/packages)")
  endif()
  set(unset --unset=KELVO_PLATFORM --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER)
  set(launch SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy ${XVFB_RUN} -a)
else()
  set(unset "")
  set(launch KELVO_PLATFORM=headless)
endif()
# The single-instance lock lives beside the settings: a program the user
# runs meanwhile neither blocks the test nor is blocked by it.
file(MAKE_DIRECTORY ${CONFIG_HOME}/runtime)
set(script "")
set(quit 2000)
# ARGS: the program's options (a list). REGISTRY: a line the settings file
# holds after the run.
# PRESS_KEY: a key pressed (twice) after the mission has loaded, so that the
# flying frame runs until the quit.
# The load's length depends on the machine (a sanitizer build on a busy one
# takes seconds), so Space is pressed every 0.4 s until shortly before the quit.
if(PRESS_KEY)
  set(keys "# Space, again and again, whenever the mission has loaded\n")
  # The loadout page opens on the deck at the flight's start: its TAKEOFF.
  include(${CMAKE_CURRENT_LIST_DIR}/takeoff_clicks.cmake)
  launch_keys(11000 keys)
  file(WRITE ${CONFIG_HOME}/input.txt "${keys}")
  set(script KELVO_INPUT_SCRIPT=${CONFIG_HOME}/input.txt)
  set(quit 12000)
endif()
# QUIT_MS: the quit after that many milliseconds instead, for a longer flight.
if(QUIT_MS)
  set(quit ${QUIT_MS})
endif()
file(REMOVE ${RUN_DIR}/kelvo.out ${RUN_DIR}/kelvo.err)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${unset} KELVO_QUIT_AFTER_MS=${quit} XDG_CONFIG_HOME=${CONFIG_HOME}
          XDG_RUNTIME_DIR=${CONFIG_HOME}/runtime ${script} ${launch} ${PROGRAM} ${ARGS}
  WORKING_DIRECTORY ${RUN_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 150)
set(logs "")
foreach(log kelvo.out kelvo.err)
  if(EXISTS ${RUN_DIR}/${log})
    file(READ ${RUN_DIR}/${log} text)
    string(APPEND logs "--- ${log}\n${text}")
  endif()
endforeach()
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "the program ended with ${rc}\n${out}${err}${logs}")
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
  message(FATAL_ERROR "the engine did not start\n${out}${err}${logs}")
endif()
string(FIND "${text}" "dshell(void): STARTING\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the game's engine start did not finish\n${out}${err}${logs}")
endif()
if(PRESS_KEY)
  string(FIND "${text}" "dsh fps: " at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no flying frame ran before the quit\n${out}${err}${logs}")
  endif()
endif()
# NO_FLIGHT: the run stays in the main menu, so no flying frame runs.
if(NO_FLIGHT)
  string(FIND "${text}" "dsh fps: " at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "a flying frame ran, where the main menu should have stayed\n${out}${err}${logs}")
  endif()
endif()
# EXPECT_OUT: lines that kelvo.out must hold, separated by "|".
if(EXPECT_OUT)
  string(REPLACE "|" ";" lines "${EXPECT_OUT}")
  foreach(line ${lines})
    string(FIND "${text}" "${line}\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "kelvo.out lacks the line \"${line}\"\n${out}${err}${logs}")
    endif()
  endforeach()
endif()
if(DEFINED REGISTRY)
  set(reg ${CONFIG_HOME}/Quellmarch/VantirEmberGateDemo/0.169/HKEY_CURRENT_USER.reg)
  if(EXISTS ${reg})
    file(READ ${reg} text)
  else()
    set(text "")
  endif()
  string(FIND "${text}" "${REGISTRY}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the settings file ${reg} lacks ${REGISTRY}:\n${text}")
  endif()
endif()
