# add_gauge(<gauge> MODULE <Module> [GAUGE <name>] [OUTSIDE_VIEW]): everything the build
# makes of the folder gauges/<gauge>, by the folder's layout alone.
#   pictures build: pictures/*.cpp is the pictures program (paint_<gauge>.cpp
#     its main), run to write ${GAUGE_PICTURES_DIR}/<gauge>: the bitmaps and
#     the resource script listing them; tests/*_pictures_test.cpp join the
#     pictures tests.
#   module builds: the top-level *.cpp but *_tokens.cpp are the module
#     <Module>.so / <Module>.gau (target <gauge>) with those resources;
#     *_tokens.cpp names the tokens it reads, for gaugeview and the bench;
#     tests/ holds its own tests (see tests/CMakeLists.txt).
# Each gauge is appended to the global property GAUGE_DELIVERABLES, from which
# every test that runs every module, dist/ and the previews take them.
function(add_gauge gauge)
    cmake_parse_arguments(G "OUTSIDE_VIEW" "MODULE;GAUGE" "" ${ARGN})
    if(NOT G_MODULE)
        message(FATAL_ERROR "add_gauge(${gauge}): MODULE <file name> is missing")
    endif()
    set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${gauge})
    if(GAUGE_BUILD STREQUAL "pictures")
        file(GLOB painting CONFIGURE_DEPENDS ${dir}/pictures/*.cpp)
        list(REMOVE_ITEM painting ${dir}/pictures/paint_${gauge}.cpp)
        # Its drawing code, for the program and the pictures tests; a gauge
        # may draw everything in the program's own file.
        if(painting)
            add_library(${gauge}_painting STATIC ${painting})
            set(scope PUBLIC)
            gauge_warnings(${gauge}_painting)
        else()
            add_library(${gauge}_painting INTERFACE)
            set(scope INTERFACE)
        endif()
        target_include_directories(${gauge}_painting ${scope} ${dir}/pictures ${dir} ${CMAKE_SOURCE_DIR})
        target_link_libraries(${gauge}_painting ${scope} paint)
        add_executable(paint_${gauge} ${dir}/pictures/paint_${gauge}.cpp)
        target_link_libraries(paint_${gauge} PRIVATE ${gauge}_painting)
        gauge_warnings(paint_${gauge})
        add_picture_set(${gauge} paint_${gauge})
        file(GLOB picture_tests CONFIGURE_DEPENDS ${dir}/tests/*_pictures_test.cpp)
        set_property(GLOBAL APPEND PROPERTY GAUGE_PICTURE_TESTS ${picture_tests})
        set_property(GLOBAL APPEND PROPERTY GAUGE_PAINTED ${gauge})
        return()
    endif()
    # <gauge>_gauge.cpp, the records, first; then the rest by name.
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "_tokens\\.cpp$")
    list(REMOVE_ITEM sources ${dir}/${gauge}_gauge.cpp)
    list(PREPEND sources ${dir}/${gauge}_gauge.cpp)
    add_gauge_module(${gauge} NAME ${G_MODULE} SOURCES ${sources}
        RESOURCE_SCRIPT ${GAUGE_PICTURES_DIR}/${gauge}/resources.rc PICTURES ${GAUGE_PICTURES_DIR}/${gauge}
        FOLDER ${dir} FUZZ_COPY)
    set_target_properties(${gauge} PROPERTIES GAUGE_FOLDER ${dir} GAUGE_OUTSIDE_VIEW ${G_OUTSIDE_VIEW})
    if(G_GAUGE)
        set_target_properties(${gauge} PROPERTIES GAUGE_NAME ${G_GAUGE})
    endif()
    set_property(GLOBAL APPEND PROPERTY GAUGE_DELIVERABLES ${gauge})
endfunction()
