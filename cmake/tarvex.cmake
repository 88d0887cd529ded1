# Project helpers. Sources are collected by glob so that adding a file to a
# layer needs no CMake edit; a layer's CMakeLists only states what it links.

# tarvex_collect_sources(<out-var> <dir> [EXCLUDE <subdir>...])
function(tarvex_collect_sources out dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    ${dir}/*.cc ${dir}/*.cpp ${dir}/*.c)
  foreach(sub IN LISTS ARG_EXCLUDE)
    list(FILTER found EXCLUDE REGEX "^${dir}/${sub}/")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# tarvex_use_common_pch(<target> [TESTS])
# The headers nearly every C++ file of a target includes, parsed once per
# target instead of once per file (nlohmann-json alone costs each file about
# two seconds); test suites add GoogleTest.
option(TARVEX_PCH "Precompile the headers every file includes" ON)
option(TARVEX_UNITY_TESTS "Compile the test suites in unity units" ON)
option(TARVEX_UNITY_LAYERS "Compile the layers in unity units" ON)
# Files to a unit: a third less compile time than 8 for the test suites and a
# sixth less for the layers; the largest units take the compiler 1-2 GB.
set(TARVEX_UNITY_BATCH 24 CACHE STRING "Files compiled to one unit by the unity builds")
function(tarvex_use_common_pch target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  if(NOT TARVEX_PCH)
    return()
  endif()
  set(headers nlohmann/json.hpp chrono coroutine functional map memory optional string vector)
  if(ARG_TESTS)
    list(APPEND headers gtest/gtest.h)
  endif()
  foreach(header IN LISTS headers)
    # C++ files only ($<ANGLE-R> keeps the header's ">" from closing the condition).
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<${header}$<ANGLE-R>>")
  endforeach()
endfunction()

# tarvex_add_layer(<target> DIR <dir> [EXCLUDE ...] [LINK ...] [NO_UNITY])
# A static library made of every source under <dir>; headers are included as
# "<layer>/<path>.h" from the repository root.
function(tarvex_add_layer target)
  cmake_parse_arguments(ARG "NO_UNITY" "DIR" "EXCLUDE;LINK" ${ARGN})
  tarvex_collect_sources(sources ${ARG_DIR} EXCLUDE ${ARG_EXCLUDE})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${ARG_LINK})
    tarvex_use_common_pch(${target})
    # The files of a unit share their template instances: half the compile
    # time of the layers. File-local names must therefore differ between the
    # files of a layer (the compiler says where two meet).
    if(TARVEX_UNITY_LAYERS AND NOT ARG_NO_UNITY)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${TARVEX_UNITY_BATCH})
      # A unit holds several files' local types: GCC takes them for a header's
      # and warns about every coroutine frame that holds one.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARG_LINK})
  endif()
endfunction()

# Suites named in TARVEX_SKIP_SUITES are neither built nor registered: the
# test command runs those under the sanitizers only, in a build of their own.
set(TARVEX_SKIP_SUITES "" CACHE STRING "Test suites this build leaves out")

# tarvex_add_test_suite(<target> DIR <dir> [EXCLUDE <file>...] [ALONE <file>...] [LINK ...] [DISPLAY] [RESOURCE_LOCK <name>])
# One GoogleTest program from every *.cc under <dir> but the EXCLUDE ones
# (paths relative to <dir>; a library of their own brings them in). With
# TARVEX_UNITY_TESTS the files are compiled TARVEX_UNITY_BATCH to a unit, their file-local
# helpers side by side: a file whose helpers clash with another's (the
# compiler says so) is renamed apart or listed under ALONE. Suites marked
# DISPLAY need an X server: each of their tests runs on one of its own
# (tests/ui/own_display.sh). Tests of suites that name the same RESOURCE_LOCK
# never run at the same time.
function(tarvex_add_test_suite target)
  cmake_parse_arguments(ARG "DISPLAY" "DIR;RESOURCE_LOCK" "LINK;EXCLUDE;ALONE" ${ARGN})
  if(target IN_LIST TARVEX_SKIP_SUITES)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cc)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${ARG_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock)
  if(NOT ARG_DISPLAY)
    tarvex_use_common_pch(${target} TESTS)
  endif()
  if(TARVEX_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${TARVEX_UNITY_BATCH})
    # A unit includes the test files, so GCC takes their file-local types for
    # a header's and warns about every coroutine frame that holds one.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    foreach(alone IN LISTS ARG_ALONE)
      set_source_files_properties(${ARG_DIR}/${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
  # One label per test: gtest_discover_tests flattens a list-valued property
  # into the property list (a second label would swallow TIMEOUT as its value).
  set(label ${target})
  if(ARG_DISPLAY)
    set(label display)
    # Each test process on an X display of its own, with the accessibility
    # bridge on (tests/ui/own_display.sh); listing the tests needs none.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/ui/own_display.sh)
  endif()
  set(extra "")
  if(ARG_RESOURCE_LOCK)
    set(extra RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(TARVEX_SANITIZE)
    # The test code itself is checked by AddressSanitizer only: the undefined
    # behaviour checks are for the code under test, and on the large test
    # bodies they cost a third of the sanitizer build.
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
    # GCC 12's leak checker crashes at exit on the dynamic TLS of GIO modules
    # that GLib loads with dlopen (glib-networking's TLS); not tracking that
    # TLS keeps every leak check.
    list(APPEND extra ENVIRONMENT ASAN_OPTIONS=intercept_tls_get_addr=0)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES LABELS ${label} TIMEOUT 120 ${extra})
endfunction()

# tarvex_use_gtkmm_pch(<target>)
# The one precompiled <gtkmm.h>: reused from tarvex_features once that library
# has sources of its own, else built for <target>.
function(tarvex_use_gtkmm_pch target)
  if(TARGET tarvex_features)
    get_target_property(kind tarvex_features TYPE)
    if(kind STREQUAL "STATIC_LIBRARY")
      target_precompile_headers(${target} REUSE_FROM tarvex_features)
      return()
    endif()
  endif()
  target_precompile_headers(${target} PRIVATE <gtkmm.h>)
endfunction()
