# Warning flags shared by every target of the project.
function(scandeck_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wshadow -Wsign-conversion)
    if(SCANDECK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
