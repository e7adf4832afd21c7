# add_picture_set(MODULE PAINTER): runs the drawing program PAINTER, which
# writes every bitmap of MODULE (and its contact sheet) into one folder,
# ${GAUGE_PICTURES_DIR}/MODULE. The module builds compile that folder in.
# The sets of the deliverable modules (all but the tests' own) are listed
# in the global property GAUGE_PICTURE_SETS, for the tests of every set.
set(GAUGE_PICTURES_DIR ${CMAKE_BINARY_DIR}/pictures)

function(add_picture_set module painter)
    set(out ${GAUGE_PICTURES_DIR}/${module})
    add_custom_command(
        OUTPUT ${out}/.painted
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
        COMMAND $<TARGET_FILE:${painter}> ${out}
        COMMAND ${CMAKE_COMMAND} -E touch ${out}/.painted
        DEPENDS ${painter}
        COMMENT "Drawing the pictures of ${module}"
        VERBATIM)
    add_custom_target(${module}_pictures ALL DEPENDS ${out}/.painted)
    set(tests_dir ${CMAKE_SOURCE_DIR}/tests)
    cmake_path(IS_PREFIX tests_dir ${CMAKE_CURRENT_SOURCE_DIR} test_pictures)
    if(NOT test_pictures)
        set_property(GLOBAL APPEND PROPERTY GAUGE_PICTURE_SETS ${module})
    endif()
endfunction()
