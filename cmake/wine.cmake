# Runs the Windows build's programs through Wine in a private prefix inside the build tree.
# The emulator is a CMake list, so no element may contain a ';'.
set(LUMORA_WINEPREFIX ${CMAKE_BINARY_DIR}/wine)
set(LUMORA_WINE_LOADER /usr/lib/wine/wine64)
set(CMAKE_CROSSCOMPILING_EMULATOR
    env
    WINEPREFIX=${LUMORA_WINEPREFIX}
    WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=
    ${LUMORA_WINE_LOADER})

# The Windows path under which Wine's drive Z: shows a Linux path.
function(lumora_wine_path out linux_path)
  string(REPLACE "/" "\\\\" windows_path "Z:${linux_path}")
  set(${out} "${windows_path}" PARENT_SCOPE)
endfunction()
