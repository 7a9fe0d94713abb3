# nlohmann/json from Debian's header-only package, for both builds, as the INTERFACE
# target lumora_nlohmann_json.
#
# The MinGW build must not search /usr/include (it would find Linux headers), so the
# include folder is one in the build tree that holds only a link to the package's
# folder. The sources check the version (3.11.2) when compiled.
if(NOT TARGET lumora_nlohmann_json)
  set(LUMORA_NLOHMANN_JSON_HEADERS /usr/include/nlohmann)
  if(NOT EXISTS ${LUMORA_NLOHMANN_JSON_HEADERS}/json.hpp)
    message(FATAL_ERROR "nlohmann/json not found in ${LUMORA_NLOHMANN_JSON_HEADERS}: install nlohmann-json3-dev")
  endif()
  set(include_dir ${CMAKE_BINARY_DIR}/third_party/nlohmann_json/include)
  file(MAKE_DIRECTORY ${include_dir})
  file(CREATE_LINK ${LUMORA_NLOHMANN_JSON_HEADERS} ${include_dir}/nlohmann SYMBOLIC)
  add_library(lumora_nlohmann_json INTERFACE)
  target_include_directories(lumora_nlohmann_json SYSTEM INTERFACE ${include_dir})
endif()
