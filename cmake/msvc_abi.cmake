# Binaries built as Microsoft's compiler builds them: clang in Microsoft mode and lld-link.
# The deliverables meet Microsoft-built code (the effects SDK, the games that host
# gearbox.dll), so the peers that stand in for that code in the tests are built this way:
# a name decorated, a virtual table or a record laid out as MinGW does, not as Microsoft
# does, then fails a test. These binaries use no C or C++ library: C headers of the
# compiler's own (<stdint.h>, <stddef.h>), an entry point of their own, and imports from
# import libraries made from .def files.

find_program(LUMORA_MSVC_CXX NAMES clang++-14 clang++ REQUIRED)
find_program(LUMORA_LLD_LINK NAMES lld-link-14 lld-link REQUIRED)
find_program(LUMORA_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool REQUIRED)

set(LUMORA_MSVC_CXX_FLAGS
  --target=x86_64-pc-windows-msvc -std=c++20 -O2 -ffreestanding -fno-exceptions -fno-rtti
  -fno-stack-protector -Wall -Wextra -Werror)

# lumora_msvc_import_library(NAME DEF): the import library NAME.lib, in this folder's build
# folder, of the DLL that DEF describes (its LIBRARY line) and of the names it lists.
function(lumora_msvc_import_library name def)
  get_filename_component(def_path "${def}" ABSOLUTE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}.lib)
  add_custom_command(OUTPUT ${output}
    COMMAND ${LUMORA_LLVM_DLLTOOL} -m i386:x86-64 -d ${def_path} -l ${output}
    DEPENDS ${def_path}
    COMMENT "Import library ${name}.lib (Microsoft's format)"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${output})
  set_target_properties(${name} PROPERTIES LUMORA_MSVC_LIBRARY ${output})
endfunction()

# lumora_msvc_compile(OUT NAME SOURCES src... [INCLUDES dir...] [DEFINES name...]): compiles
# each source as Microsoft's compiler would into NAME.dir/ of this folder's build folder;
# OUT names the objects.
function(lumora_msvc_compile out name)
  cmake_parse_arguments(ARG "" "" "SOURCES;INCLUDES;DEFINES" ${ARGN})
  set(flags ${LUMORA_MSVC_CXX_FLAGS})
  foreach(dir IN LISTS ARG_INCLUDES)
    list(APPEND flags -I${dir})
  endforeach()
  foreach(definition IN LISTS ARG_DEFINES)
    list(APPEND flags -D${definition})
  endforeach()
  set(objects "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source_path "${source}" ABSOLUTE)
    get_filename_component(stem "${source}" NAME_WE)
    set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir/${stem}.obj)
    add_custom_command(OUTPUT ${object}
      COMMAND ${LUMORA_MSVC_CXX} ${flags} -MD -MF ${object}.d -c ${source_path} -o ${object}
      DEPENDS ${source_path}
      DEPFILE ${object}.d
      COMMENT "Building ${stem}.obj (Microsoft's ABI)"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()

  set(${out} ${objects} PARENT_SCOPE)
endfunction()

# lumora_add_msvc_binary(NAME DLL|EXE OUTPUT_NAME file ENTRY symbol SOURCES src...
#   [INCLUDES dir...] [DEFINES name...] [IMPORTS target...] [DEPENDS target...])
# Builds the program or DLL OUTPUT_NAME in the common bin folder (a DLL's import library,
# NAME.lib, in this folder's build folder) from SOURCES, with ENTRY as its entry point and
# the import libraries of IMPORTS (targets of lumora_msvc_import_library or DLLs of this
# function). The target NAME stands for it; its property LUMORA_MSVC_FILE is its path.
function(lumora_add_msvc_binary name kind)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME;ENTRY" "SOURCES;INCLUDES;DEFINES;IMPORTS;DEPENDS" ${ARGN})
  lumora_msvc_compile(objects ${name} SOURCES ${ARG_SOURCES} INCLUDES ${ARG_INCLUDES}
    DEFINES ${ARG_DEFINES})

  set(libraries "")
  foreach(import IN LISTS ARG_IMPORTS)
    list(APPEND libraries $<TARGET_PROPERTY:${import},LUMORA_MSVC_LIBRARY>)
  endforeach()

  set(output ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${ARG_OUTPUT_NAME})
  set(outputs ${output})
  set(link_flags /nologo /nodefaultlib /machine:x64 /entry:${ARG_ENTRY} /subsystem:console
    /out:${output})
  if(kind STREQUAL "DLL")
    set(import_library ${CMAKE_CURRENT_BINARY_DIR}/${name}.lib)
    list(APPEND link_flags /dll /implib:${import_library})
    list(APPEND outputs ${import_library})
  elseif(NOT kind STREQUAL "EXE")
    message(FATAL_ERROR "lumora_add_msvc_binary: ${kind} is neither DLL nor EXE")
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${LUMORA_LLD_LINK} ${link_flags} ${objects} ${libraries}
    DEPENDS ${objects} ${libraries}
    COMMENT "Linking ${ARG_OUTPUT_NAME} (Microsoft's ABI)"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${outputs})
  if(ARG_IMPORTS OR ARG_DEPENDS)
    add_dependencies(${name} ${ARG_IMPORTS} ${ARG_DEPENDS})
  endif()
  set_target_properties(${name} PROPERTIES LUMORA_MSVC_FILE ${output})
  if(kind STREQUAL "DLL")
    set_target_properties(${name} PROPERTIES LUMORA_MSVC_LIBRARY ${import_library})
  endif()
endfunction()

# lumora_mingw_import_library(NAME DEF): the import library libNAME.a of the DLL that DEF
# describes, made by MinGW's dlltool, as the target NAME that MinGW-built code links. A
# line "ours == decorated" in DEF binds a name that MinGW-built code calls to a name the
# DLL exports, so that code reaches exports with Microsoft-decorated names.
function(lumora_mingw_import_library name def)
  get_filename_component(def_path "${def}" ABSOLUTE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/lib${name}.a)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_DLLTOOL} -d ${def_path} -l ${output}
    DEPENDS ${def_path}
    COMMENT "Import library lib${name}.a"
    VERBATIM)
  add_custom_target(${name}_file DEPENDS ${output})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${output})
  add_dependencies(${name} ${name}_file)
endfunction()
