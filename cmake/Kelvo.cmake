# Shared build rules: warnings, floating-point determinism, sanitizers and
# the helpers every module's CMakeLists.txt uses.

add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
if(KELVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# Every directory below DIR that has its own CMakeLists.txt, in name order,
# so a new module needs no edit of its parent.
function(kelvo_add_subdirs dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# kelvo_library(NAME [DEPS lib...]): a static library of every .cpp in the
# calling directory. Include paths are the repository root and engine/, so
# code writes "qUtil/qUtlMemory.h", "platform/plat.h" or "game/...".
function(kelvo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  # Every library depends on the default module steps (engine/app), so that
  # they come after it on every link line and any step it defines wins.
  set(seams appSeams)
  if(name STREQUAL "appSeams")
    set(seams "")
  endif()
  if(NOT ARG_SOURCES)
    # A module whose first code has not arrived yet still links for its users.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/engine)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${seams})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/engine)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${seams})
endfunction()

# kelvo_test(NAME LIBS lib... [SOURCES ...]): one GoogleTest binary of the
# calling directory's *_test.cpp files, run headless by CTest.
function(kelvo_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/engine ${PROJECT_SOURCE_DIR}/tests)
  # The run tree's places reach tests as macros: gtest_discover_tests splits
  # an ENVIRONMENT list at its semicolons, so only one variable passes that way.
  target_compile_definitions(${name} PRIVATE
    KELVO_BUILD_DIR="${CMAKE_BINARY_DIR}" KELVO_RUN_DIR="${KELVO_RUN_DIR}" KELVO_DATA_DIR="${KELVO_DATA_DIR}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "KELVO_PLATFORM=headless"
    DISCOVERY_TIMEOUT 120)
endfunction()
