cmake_minimum_required(VERSION 3.25)
# Fails when a source runs the engine's own code from a static initialiser:
# a namespace-scope variable initialised by a call of an engine or platform
# function (kw..., kMod..., q<Module>..., plat...), or a constructor
# attribute. Tables go to the module below through its start-up, in one
# explicit call, so that a program linked the ordinary way gets them too.
file(GLOB_RECURSE sources ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp ${ROOT}/game/*.h ${ROOT}/game/*.cpp
     ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp
     ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp ${ROOT}/bench/*.cpp)
set(declared "^(static |const |constexpr |inline )*[A-Za-z_][A-Za-z0-9_:<>]*[ *&]+[A-Za-z_][A-Za-z0-9_]*(\\[[^]]*\\])?")
set(engine_call "[ (,](kw|kMod|kCls|q[A-Z]|plat[A-Z]|_q|_kw)[A-Za-z0-9_]*\\(")
set(bad "")
foreach(f ${sources})
  file(STRINGS ${f} hits REGEX "${declared} = .*${engine_call}|__attribute__[ \t]*\\(\\([^)]*constructor|gnu::constructor")
  foreach(line ${hits})
    # An initialiser that only builds a table (a lambda run at once) may name engine functions.
    if(NOT line MATCHES "= \\[\\]")
      file(RELATIVE_PATH where ${ROOT} ${f})
      list(APPEND bad "${where}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "Static initialisers that run engine code (install from the module's start-up):\n  ${text}")
endif()
