# Sanitizers for the native build: LUMORA_SANITIZERS is a -fsanitize list
# ("address,undefined" for the tests, "thread" for threaded code, empty for benchmarks).
set(LUMORA_SANITIZERS "" CACHE STRING "Sanitizers for the native build")
if(LUMORA_SANITIZERS)
  add_compile_options(-fsanitize=${LUMORA_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${LUMORA_SANITIZERS})
endif()
