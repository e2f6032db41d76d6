# Warnings are set per target so that third-party code (GoogleTest, Qt's generated sources) keeps
# its own flags.
function(netlocus_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
        -Wnon-virtual-dtor -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
    if(NETLOCUS_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
