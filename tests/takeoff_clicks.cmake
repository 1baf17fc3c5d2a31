# takeoff_clicks(FIRST LAST VAR): input-script lines clicking the loadout
# page's TAKEOFF button (its place on the 640 x 480 page) every 0.4 s from
# FIRST to LAST milliseconds, between the Space presses of space_presses,
# appended to VAR. The pointer goes to the corner first, then onto the
# button (the input layer scales a move by 1.3: 385, 336 is 500, 436), a
# frame apart so that the moves are not summed; in flight a left click is
# the trigger, as Space is.
function(takeoff_clicks first last var)
  set(lines "${${var}}")
  foreach(ms RANGE ${first} ${last} 400)
    math(EXPR corner "${ms} + 150")
    math(EXPR onto "${ms} + 200")
    math(EXPR down "${ms} + 250")
    math(EXPR up "${ms} + 320")
    string(APPEND lines "${corner} mouse move -4000 -4000\n${onto} mouse move 385 336\n"
           "${down} mouse button 0 down\n${up} mouse button 0 up\n")
  endforeach()
  set(${var} "${lines}" PARENT_SCOPE)
endfunction()

# launch_keys(LAST VAR): Space presses and TAKEOFF clicks from 1 s to LAST
# milliseconds, appended to VAR: past the briefing's prompt, the loading wait
# and the loadout page, and the catapult's launch, however long the machine
# takes to load.
include(${CMAKE_CURRENT_LIST_DIR}/space_presses.cmake)
function(launch_keys last var)
  set(lines "${${var}}")
  space_presses(1000 ${last} lines)
  takeoff_clicks(1000 ${last} lines)
  set(${var} "${lines}" PARENT_SCOPE)
endfunction()
