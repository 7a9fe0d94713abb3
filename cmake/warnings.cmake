# Warnings are errors in both builds; applied to the project's own targets only,
# not to third-party sources built alongside (GoogleTest).
function(lumora_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:C,CXX>:-Wall -Wextra -Wshadow -Werror>)
endfunction()
