# Runs the Windows build's programs through Wine in a private prefix inside the build tree.
# Included when LUMORA_WINE is on (the cross toolchain sets it); the Wine programs and
# settings come from cmake/wine.env, which the shell scripts source too.
set(wine_env_file ${CMAKE_CURRENT_LIST_DIR}/wine.env)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${wine_env_file})
file(STRINGS ${wine_env_file} wine_env_lines REGEX "^[A-Z_]+=")
foreach(line IN LISTS wine_env_lines)
  string(REGEX MATCH "^([A-Z_]+)=(.*)$" matched "${line}")
  set(wine_env_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
foreach(name WINE_LOADER WINEDEBUG WINEDLLOVERRIDES)
  if(NOT DEFINED wine_env_${name})
    message(FATAL_ERROR "${wine_env_file} does not set ${name}")
  endif()
endforeach()

set(LUMORA_WINEPREFIX ${CMAKE_BINARY_DIR}/wine)
set(LUMORA_WINE_LOADER ${wine_env_WINE_LOADER})
# The environment of every program run under Wine, and of the scripts that run such
# programs themselves. A CMake list, so no element may contain a ';'.
set(LUMORA_WINE_ENVIRONMENT
    WINEPREFIX=${LUMORA_WINEPREFIX}
    WINEDEBUG=${wine_env_WINEDEBUG}
    WINEDLLOVERRIDES=${wine_env_WINEDLLOVERRIDES}
    WINE_LOADER=${LUMORA_WINE_LOADER})
# Through scripts/wine_run.sh, which starts once more a program that Wine ended before it
# printed anything.
set(CMAKE_CROSSCOMPILING_EMULATOR
    env ${LUMORA_WINE_ENVIRONMENT} ${PROJECT_SOURCE_DIR}/scripts/wine_run.sh ${LUMORA_WINE_LOADER})

# lumora_wine_path(OUT LINUX_PATH): the Windows path under which Wine's drive Z: shows a
# Linux path, each backslash doubled for a C string literal.
function(lumora_wine_path out linux_path)
  string(REPLACE "/" "\\\\" windows_path "Z:${linux_path}")
  set(${out} "${windows_path}" PARENT_SCOPE)
endfunction()
