# Warnings for the project's own targets; errors in the test build.
function(qpx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(QPX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
