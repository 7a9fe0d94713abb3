# nlohmann/json, header-only, for every build, as the INTERFACE target lumora_nlohmann_json.
#
# The MinGW cross build takes Debian's package but must not search /usr/include (it would
# find Linux headers), so its include folder is one in the build tree that holds only a
# link to the package's folder. Other builds find the headers where the compiler's own
# libraries are (Debian's package natively, MSYS2's package on Windows). The sources check
# the version (3.11.2) when compiled.
if(NOT TARGET lumora_nlohmann_json)
  add_library(lumora_nlohmann_json INTERFACE)
  if(CMAKE_CROSSCOMPILING)
    set(LUMORA_NLOHMANN_JSON_HEADERS /usr/include/nlohmann)
    if(NOT EXISTS ${LUMORA_NLOHMANN_JSON_HEADERS}/json.hpp)
      message(FATAL_ERROR "nlohmann/json not found in ${LUMORA_NLOHMANN_JSON_HEADERS}: install nlohmann-json3-dev")
    endif()
    set(include_dir ${CMAKE_BINARY_DIR}/third_party/nlohmann_json/include)
    file(MAKE_DIRECTORY ${include_dir})
    file(CREATE_LINK ${LUMORA_NLOHMANN_JSON_HEADERS} ${include_dir}/nlohmann SYMBOLIC)
  else()
    find_path(LUMORA_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp)
    if(NOT LUMORA_NLOHMANN_JSON_INCLUDE)
      message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (Debian) or nlohmann-json (MSYS2), or set LUMORA_NLOHMANN_JSON_INCLUDE")
    endif()
    set(include_dir ${LUMORA_NLOHMANN_JSON_INCLUDE})
  endif()
  target_include_directories(lumora_nlohmann_json SYSTEM INTERFACE ${include_dir})
endif()
