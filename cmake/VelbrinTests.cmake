include(GoogleTest)

# Test programs compile with line tables only (-g1) where the build has debug
# information: full debug information, mostly for GoogleTest's templates,
# was about a quarter of compiling a test file. Backtraces and sanitizer
# reports keep file and line; the libraries under test keep full debug
# information.
option(VELBRIN_TEST_FULL_DEBUG_INFO "Full debug information (-g) in test programs, for stepping through them" OFF)

# The one time limit of every test, in seconds (README, "Tests"): ctest ends a
# test that runs longer and counts it failed. A hang detector, far beyond what
# any test takes on a loaded machine; a test that needs more is split. Set as
# each test's TIMEOUT property, which a `ctest --timeout` does not override;
# it bounds a test program's listing of its cases too. The waits inside a test
# end a minute before it (tests/common/hang_limit.h), so that a hung test fails
# by itself and says which wait hung; it must hold one hang margin (300 s) and
# that minute.
set(VELBRIN_TEST_TIMEOUT 900 CACHE STRING "The time limit of each test, in seconds")

# velbrin_add_test(<name> [X11] SOURCES ... LIBS ... [LABELLED <label> <filter>]...):
# one test program whose cases ctest lists one by one. Every test runs in a
# fresh emulated world. X11: its cases use the test run's X server, whose
# screen and pointer the X11 tests share, so they take turns. LABELLED: the
# cases the GoogleTest filter matches carry the ctest label (runs that leave
# the label out leave them out; README, "Tests").
function(velbrin_add_test name)
  cmake_parse_arguments(ARG "X11" "" "SOURCES;LIBS;LABELLED" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velbrin_test_main GTest::gtest)
  if(NOT VELBRIN_TEST_FULL_DEBUG_INFO)
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  endif()
  set(properties TIMEOUT ${VELBRIN_TEST_TIMEOUT})
  if(ARG_X11)
    list(APPEND properties RESOURCE_LOCK x11_display)
  endif()
  # ctest names from the cases' own names, never from printed parameter
  # values: a struct's printed bytes include its padding, which changes from
  # run to run.
  set(discovery DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${VELBRIN_TEST_TIMEOUT} NO_PRETTY_VALUES)
  set(labelled "")
  while(ARG_LABELLED)
    list(POP_FRONT ARG_LABELLED label filter)
    gtest_discover_tests(${name} ${discovery} TEST_FILTER "${filter}" PROPERTIES ${properties} LABELS ${label})
    list(APPEND labelled "${filter}")
  endwhile()
  if(labelled)
    list(JOIN labelled ":" labelled)
    gtest_discover_tests(${name} ${discovery} TEST_FILTER "-${labelled}" PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} ${discovery} PROPERTIES ${properties})
  endif()
  set_property(GLOBAL APPEND PROPERTY VELBRIN_TEST_PROGRAMS ${name})
endfunction()

# velbrin_write_test_programs(<file>): every test program's path, one a line,
# for ./velbrin test's check that each of them listed its tests.
function(velbrin_write_test_programs file)
  get_property(programs GLOBAL PROPERTY VELBRIN_TEST_PROGRAMS)
  set(lines "")
  foreach(program ${programs})
    string(APPEND lines "$<TARGET_FILE:${program}>\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${lines}")
endfunction()

# Adds every child folder of the current one that has a CMakeLists.txt, so a
# new component needs no edit of its parent.
macro(velbrin_add_child_folders)
  file(GLOB _velbrin_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _velbrin_children)
  foreach(_child ${_velbrin_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# velbrin_library(<name> <folder>...): a static library of every source below
# the folders (an interface library while they hold none yet).
function(velbrin_library name)
  set(sources "")
  foreach(folder ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  set_property(GLOBAL APPEND PROPERTY VELBRIN_LIBRARY_SCOPE_${name} ${scope})
endfunction()
