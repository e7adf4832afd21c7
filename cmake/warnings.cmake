# Warnings are errors everywhere in our own code.
set(GAUGE_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Werror)

function(gauge_warnings target)
    target_compile_options(${target} PRIVATE ${GAUGE_WARNINGS})
endfunction()
