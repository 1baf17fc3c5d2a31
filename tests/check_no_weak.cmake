# Fails when a source declares a weak symbol: a module not built yet has a
# strong Pending.cpp stand-in, so that a mismatch fails the link.
file(GLOB_RECURSE sources ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp ${ROOT}/game/*.h ${ROOT}/game/*.cpp
     ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp
     ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp ${ROOT}/bench/*.cpp)
set(bad "")
foreach(f ${sources})
  file(STRINGS ${f} hits REGEX "__attribute__[ \t]*\\(\\(.*weak|gnu::weak|#[ \t]*pragma[ \t]+weak")
  if(hits)
    list(APPEND bad ${f})
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "Weak symbols (use a strong <prefix>Pending.cpp stand-in): ${bad}")
endif()
