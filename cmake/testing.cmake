# Test and benchmark executables. A build is either a test build (GoogleTest, run by
# ctest) or a benchmark build (Google Benchmark, native and optimised): LUMORA_BENCHMARKS.
# Native tests use the installed GoogleTest; the Windows build compiles GoogleTest from
# sources with MinGW (Debian's when cross-compiling, or LUMORA_GOOGLETEST_SOURCE). Tests
# are discovered when ctest runs, under Wine for the cross build, so the wineserver is up
# by then.
include(GoogleTest)

set(LUMORA_GOOGLETEST_SOURCE "" CACHE PATH
    "GoogleTest source tree to compile for the tests; empty: Debian's when cross-compiling, else find_package(GTest)")
# A ThreadSanitizer build builds and registers only the tests marked THREADED.
set(LUMORA_THREADED_TESTS_ONLY OFF)
if(LUMORA_SANITIZERS MATCHES "thread")
  set(LUMORA_THREADED_TESTS_ONLY ON)
endif()

if(LUMORA_BENCHMARKS)
  find_package(benchmark REQUIRED)
else()
  enable_testing()
  set(googletest_source "${LUMORA_GOOGLETEST_SOURCE}")
  if(NOT googletest_source AND CMAKE_CROSSCOMPILING)
    set(googletest_source /usr/src/googletest)
  endif()
  if(googletest_source)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${googletest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()

# lumora_add_test(NAME [THREADED] SOURCES src... [LIBS lib...] [TEST_PREFIX prefix]
#   [PROPERTIES prop value...])
# THREADED marks a test that runs threads: the ThreadSanitizer build has only these, and
# there the first report of the sanitizer ends the test program with a failure.
# TEST_PREFIX goes before each test's name, for a program that runs tests another one runs
# too.
function(lumora_add_test name)
  if(LUMORA_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "THREADED" "TEST_PREFIX" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(LUMORA_THREADED_TESTS_ONLY AND NOT ARG_THREADED)
    return()
  endif()
  set(properties TIMEOUT 120)
  if(LUMORA_THREADED_TESTS_ONLY)
    list(APPEND properties ENVIRONMENT TSAN_OPTIONS=halt_on_error=1)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  lumora_warnings(${name})
  gtest_discover_tests(${name}
    TEST_PREFIX "${ARG_TEST_PREFIX}"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${properties} ${ARG_PROPERTIES})
  set_property(GLOBAL APPEND PROPERTY LUMORA_TEST_PROGRAMS ${name})
endfunction()

# scripts/ctest_summary.sh checks that each program listed here contributed tests to a
# run: one whose test listing comes out empty must not pass unseen. Written at the end of
# the folder that includes this file (the top one), when every test program is known.
function(lumora_write_test_program_list)
  get_property(targets GLOBAL PROPERTY LUMORA_TEST_PROGRAMS)
  set(paths "")
  foreach(target IN LISTS targets)
    string(APPEND paths "$<TARGET_FILE:${target}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test_programs.txt CONTENT "${paths}")
endfunction()
cmake_language(DEFER CALL lumora_write_test_program_list)

# lumora_windows_path(OUT PATH): the path of a build file as Windows code sees it, each
# backslash doubled for a C string literal: through Wine's drive Z: under Wine, the path
# itself on Windows.
function(lumora_windows_path out path)
  if(LUMORA_WINE)
    lumora_wine_path(windows_path "${path}")
  else()
    string(REPLACE "/" "\\\\" windows_path "${path}")
  endif()
  set(${out} "${windows_path}" PARENT_SCOPE)
endfunction()

# lumora_add_benchmark(NAME SOURCES src... [LIBS lib...]): native benchmark builds only.
function(lumora_add_benchmark name)
  if(NOT LUMORA_BENCHMARKS OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  lumora_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY LUMORA_BENCHMARK_TARGETS ${name})
endfunction()

# The bench script runs every benchmark listed here.
function(lumora_write_benchmark_list)
  get_property(targets GLOBAL PROPERTY LUMORA_BENCHMARK_TARGETS)
  set(paths "")
  foreach(target IN LISTS targets)
    string(APPEND paths "$<TARGET_FILE:${target}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/benchmarks.txt CONTENT "${paths}")
endfunction()
