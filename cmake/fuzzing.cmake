# libFuzzer targets, native Linux clang builds only (sanitized like the rest of the preset).
#
# lumora_add_fuzzer(NAME SOURCES src... [LIBS lib...] [INSTRUMENT lib...] CORPUS dir
#                   [DICT file] [SECONDS n])
# builds NAME with -fsanitize=fuzzer and registers a ctest test that runs it for SECONDS
# (default 5) over the committed seed corpus CORPUS. New inputs go to a folder of the
# build tree (first corpus argument), never into CORPUS. The INSTRUMENT libraries are
# compiled with coverage instrumentation so the fuzzer sees inside the code under test;
# that instrumentation is inert for their other users. The target "fuzzers" builds
# every fuzzer. For the longer run of
# scripts/fuzz.sh each fuzzer leaves BUILD/fuzz/NAME/run.txt: the executable, its
# working corpus, the seed corpus and the dictionary, one a line.
set(LUMORA_FUZZING OFF)
if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32 AND NOT LUMORA_BENCHMARKS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"
   AND NOT LUMORA_SANITIZERS MATCHES "thread")
  set(LUMORA_FUZZING ON)
endif()

function(lumora_add_fuzzer name)
  if(NOT LUMORA_FUZZING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "CORPUS;DICT;SECONDS" "SOURCES;LIBS;INSTRUMENT" ${ARGN})
  if(NOT ARG_CORPUS)
    message(FATAL_ERROR "lumora_add_fuzzer(${name}): CORPUS is required")
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 5)
  endif()

  foreach(lib IN LISTS ARG_INSTRUMENT)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  lumora_warnings(${name})
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${name})

  set(work_dir ${CMAKE_BINARY_DIR}/fuzz/${name})
  file(MAKE_DIRECTORY ${work_dir}/corpus ${work_dir}/artifacts)
  set(dict_args "")
  if(ARG_DICT)
    set(dict_args -dict=${ARG_DICT})
  endif()
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${ARG_SECONDS} -timeout=10 -rss_limit_mb=2048
            -artifact_prefix=${work_dir}/artifacts/ ${dict_args}
            ${work_dir}/corpus ${ARG_CORPUS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS fuzz)
  file(GENERATE OUTPUT ${work_dir}/run.txt
    CONTENT "$<TARGET_FILE:${name}>\n${work_dir}/corpus\n${ARG_CORPUS}\n${ARG_DICT}\n")
endfunction()
