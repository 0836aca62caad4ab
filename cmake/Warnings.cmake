# zorkrn_set_warnings(<target>): the project's warning set, for g++ and clang.
function(zorkrn_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
  if(ZORKRN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
