# add_picture_set(NAME PAINTER): runs the drawing program PAINTER, which
# writes every bitmap of NAME, their resource script and a contact sheet into
# one folder, ${GAUGE_PICTURES_DIR}/NAME. The module builds compile it in.
set(GAUGE_PICTURES_DIR ${CMAKE_BINARY_DIR}/pictures)

function(add_picture_set name painter)
    set(out ${GAUGE_PICTURES_DIR}/${name})
    add_custom_command(
        OUTPUT ${out}/.painted
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
        COMMAND $<TARGET_FILE:${painter}> ${out}
        COMMAND ${CMAKE_COMMAND} -E touch ${out}/.painted
        DEPENDS ${painter}
        COMMENT "Drawing the pictures of ${name}"
        VERBATIM)
    add_custom_target(${name}_pictures ALL DEPENDS ${out}/.painted)
endfunction()
