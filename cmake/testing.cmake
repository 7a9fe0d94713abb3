# Test and benchmark executables. A build is either a test build (GoogleTest, run by
# ctest) or a benchmark build (Google Benchmark, native and optimised): LUMORA_BENCHMARKS.
# Native tests use Debian's prebuilt GoogleTest; the Windows build compiles GoogleTest
# from Debian's sources with MinGW. Tests are discovered when ctest runs, under Wine for
# the Windows build, so the wineserver is up by then.
include(GoogleTest)

if(LUMORA_BENCHMARKS)
  find_package(benchmark REQUIRED)
else()
  enable_testing()
  if(CMAKE_CROSSCOMPILING)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()

# lumora_add_test(NAME SOURCES src... [LIBS lib...] [PROPERTIES prop value...])
function(lumora_add_test name)
  if(LUMORA_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  lumora_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 120 ${ARG_PROPERTIES})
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
