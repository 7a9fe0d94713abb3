# The version information of a shipped binary, from the one version of the project (the
# top CMakeLists.txt's project()): lumora_version_resource(TARGET PRODUCT DESCRIPTION)
# adds a resource with the file and product version, the product name and the file's
# description, and the compile definition LUMORA_VERSION="major.minor.patch" for the
# program's own --version.
function(lumora_version_resource target product description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(LUMORA_RC_TYPE VFT_DLL)
    set(LUMORA_RC_FILE ${target}.dll)
  else()
    set(LUMORA_RC_TYPE VFT_APP)
    set(LUMORA_RC_FILE ${target}.exe)
  endif()
  set(LUMORA_RC_NAME ${target})
  set(LUMORA_RC_PRODUCT "${product}")
  set(LUMORA_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  target_compile_definitions(${target} PRIVATE LUMORA_VERSION="${PROJECT_VERSION}")
endfunction()
