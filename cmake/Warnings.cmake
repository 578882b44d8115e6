# Warnings for the project's own targets: tevra_warnings(target)
function(tevra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wcast-align -Wformat=2 -Wimplicit-fallthrough)
  if(TEVRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
