# Included first by the scripts that run the program: they run it in a copy
# of the run tree under CONFIG_HOME, so a game being played meanwhile keeps
# its own logs and pilots. The copy links the run tree's entries (not the logs
# or the pilots a run left there) and the data beside it, and links the
# program into the copy's bin/, whose run tree is the copy. RUN_DIR and
# PROGRAM name the copy's afterwards.
set(copy_root ${CONFIG_HOME}/run-copy)
file(REMOVE_RECURSE ${copy_root})
file(MAKE_DIRECTORY ${copy_root}/run/game ${copy_root}/bin)
file(GLOB entries RELATIVE ${RUN_DIR} ${RUN_DIR}/*)
foreach(entry ${entries})
  if(NOT entry MATCHES "^kelvo\\." AND NOT entry STREQUAL "SavedGames")
    file(CREATE_LINK ${RUN_DIR}/${entry} ${copy_root}/run/game/${entry} SYMBOLIC)
  endif()
endforeach()
get_filename_component(run_root ${RUN_DIR} DIRECTORY)
file(CREATE_LINK ${run_root}/data ${copy_root}/run/data SYMBOLIC)
if(DEFINED PROGRAM)
  get_filename_component(program_name ${PROGRAM} NAME)
  # A hard link, not a symbolic one: the program finds its run tree from the
  # path it was started by, which a symbolic link would resolve to the build's.
  file(CREATE_LINK ${PROGRAM} ${copy_root}/bin/${program_name} COPY_ON_ERROR)
  set(PROGRAM ${copy_root}/bin/${program_name})
endif()
set(RUN_DIR ${copy_root}/run/game)
