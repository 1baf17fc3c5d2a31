# space_presses(FIRST LAST VAR): input-script lines pressing Space every
# 0.4 s from FIRST to LAST milliseconds, each held 0.1 s, appended to VAR.
function(space_presses first last var)
  set(keys "${${var}}")
  foreach(ms RANGE ${first} ${last} 400)
    math(EXPR up "${ms} + 100")
    string(APPEND keys "${ms} key 57 down\n${up} key 57 up\n")
  endforeach()
  set(${var} "${keys}" PARENT_SCOPE)
endfunction()
