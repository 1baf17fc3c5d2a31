# Shared build rules: warnings, floating-point determinism, sanitizers and
# the helpers every module's CMakeLists.txt uses.

add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
if(KELVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# The fuzz build (.ci/fuzz) traces no coverage in the per-pixel loops the
# list names. The list's digest is in the flags, so that a change to it
# rebuilds what it covers.
if(KELVO_FUZZ)
  set(kelvo_coverage_ignore ${CMAKE_SOURCE_DIR}/tests/fuzz/coverage_ignore.txt)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kelvo_coverage_ignore})
  file(MD5 ${kelvo_coverage_ignore} kelvo_coverage_ignore_md5)
  add_compile_options(-fsanitize-coverage-ignorelist=${kelvo_coverage_ignore}
                      -DKELVO_COVERAGE_IGNORE_MD5=${kelvo_coverage_ignore_md5})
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

# kelvo_library(NAME [DEPS lib...] [SOURCES file... [HEADERS file...]]): a
# static library of every .cpp in the calling directory, or of SOURCES (with
# the folder's headers, or HEADERS where two targets share a folder). Include
# paths are the repository root and engine/, so code writes
# "qUtil/qUtlMemory.h", "platform/plat.h" or "game/...". DEPS are exactly the
# libraries whose headers the module includes: build.module_deps checks it,
# and that the graph has no cycle. How a module is added: engine/README.md.
function(kelvo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES;HEADERS" ${ARGN})
  set(files "")  # none named: the module owns its whole folder
  if(ARG_SOURCES)
    if(NOT ARG_HEADERS)
      file(GLOB ARG_HEADERS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    endif()
    set(files ${ARG_SOURCES} ${ARG_HEADERS})
  else()
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "kelvo_library(${name}): no sources; a module not built yet has its <prefix>Pending.cpp")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/engine)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  kelvo_register_layer(${name} DIR ${CMAKE_CURRENT_SOURCE_DIR} DEPS ${ARG_DEPS} FILES ${files})
  set_property(GLOBAL APPEND PROPERTY KELVO_MODULES ${name})
endfunction()

# kelvo_register_layer(NAME DIR dir [DEPS lib...] [FILES file...]): records a
# library for build.module_deps: whose headers are whose, and what it lists.
function(kelvo_register_layer name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;FILES" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KELVO_LAYERS ${name})
  set_property(GLOBAL PROPERTY KELVO_LAYER_${name}_DIR ${ARG_DIR})
  set_property(GLOBAL PROPERTY KELVO_LAYER_${name}_DEPS "${ARG_DEPS}")
  set_property(GLOBAL PROPERTY KELVO_LAYER_${name}_FILES "${ARG_FILES}")
endfunction()

# The layers as build.module_deps reads them, written once every directory
# has been read.
function(_kelvo_write_layers)
  get_property(layers GLOBAL PROPERTY KELVO_LAYERS)
  set(text "set(KELVO_LAYERS \"${layers}\")\n")
  foreach(layer ${layers})
    foreach(field DIR DEPS FILES)
      get_property(value GLOBAL PROPERTY KELVO_LAYER_${layer}_${field})
      string(APPEND text "set(KELVO_LAYER_${layer}_${field} \"${value}\")\n")
    endforeach()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/kelvo_layers.cmake.new "${text}")
  file(COPY_FILE ${CMAKE_BINARY_DIR}/kelvo_layers.cmake.new ${CMAKE_BINARY_DIR}/kelvo_layers.cmake ONLY_IF_DIFFERENT)
  file(REMOVE ${CMAKE_BINARY_DIR}/kelvo_layers.cmake.new)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _kelvo_write_layers)

# kelvo_link_every_module(TARGET): the program holds every object of every
# module, not only the members its calls pull from the archives: so a module's
# real code beside its Pending stand-in fails the link ("multiple definition"),
# and so does any call that no module defines ("undefined reference"),
# whatever the order of files and libraries. Called after every module is
# defined (game/ is read after engine/).
function(kelvo_link_every_module target)
  get_property(modules GLOBAL PROPERTY KELVO_MODULES)
  foreach(module ${modules})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${module}>)
  endforeach()
  target_link_libraries(${target} PRIVATE ${modules})
endfunction()

# kelvo_test(NAME LIBS lib... [SOURCES ...] [PREFIX p]): one GoogleTest binary
# of the calling directory's *_test.cpp files, run headless by CTest; PREFIX
# goes before its test names, for a second binary of the same sources.
function(kelvo_test name)
  cmake_parse_arguments(ARG "" "PREFIX" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  # The game's rooms' tests start from the program's links, as the program
  # does.
  if(name MATCHES "^game_")
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/game/game_links_main.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} game_app GTest::gtest)
  else()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  # Test code is built for compile speed: at -O0 (half the time; the code
  # under test keeps the build's optimisation), and eight files to a unit, so
  # GoogleTest and the engine's headers are parsed once for eight. Helpers
  # two test files share go in their fixture header: the compiler refuses a
  # name defined twice in one unit.
  # In a unit every file is an included one, so the compiler would take a
  # fixture of a file's anonymous namespace for one shared through a header.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O0> -Wno-subobject-linkage)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/engine ${PROJECT_SOURCE_DIR}/tests)
  # The run tree's places reach tests as macros: gtest_discover_tests splits
  # an ENVIRONMENT list at its semicolons, so only one variable passes that way.
  target_compile_definitions(${name} PRIVATE
    KELVO_BUILD_DIR="${CMAKE_BINARY_DIR}" KELVO_RUN_DIR="${KELVO_RUN_DIR}" KELVO_DATA_DIR="${KELVO_DATA_DIR}")
  gtest_discover_tests(${name}
    TEST_PREFIX "${ARG_PREFIX}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "KELVO_PLATFORM=headless"
    DISCOVERY_TIMEOUT 120)
endfunction()
