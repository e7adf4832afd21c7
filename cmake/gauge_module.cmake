# Flags and the module rule shared by the native and the Windows build.

# Our host, tools and tests: IEEE double arithmetic exactly as written with
# SSE2, never x87 extended precision, no contraction into fused operations,
# no fast-math (which would flush denormals to zero).
set(GAUGE_HOST_FLOAT_OPTIONS -msse2 -mfpmath=sse -ffp-contract=off)
# The modules run inside the simulator, on the processors it was made for:
# the Pentium II's instructions, x87 floating point and no SSE of any kind.
# Their update and mouse callbacks set the x87 unit to double precision
# themselves (frame/float_state.h).
set(GAUGE_MODULE_FLOAT_OPTIONS -march=pentium2 -mtune=generic -mno-sse -mfpmath=387 -ffp-contract=off)
# A build for an old processor (GAUGE_PENTIUM2) compiles everything like a module.
if(GAUGE_PENTIUM2)
    set(GAUGE_HOST_FLOAT_OPTIONS ${GAUGE_MODULE_FLOAT_OPTIONS})
endif()
add_compile_options(${GAUGE_HOST_FLOAT_OPTIONS})

if(GAUGE_BUILD STREQUAL "windows")
    set(GAUGE_WINDOWS ON)
    # Test programs run under Wine without DLLs beside them.
    add_link_options(-static -static-libgcc -static-libstdc++)
    set(GAUGE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env WINEPREFIX=${GAUGE_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= wine)
else()
    set(GAUGE_WINDOWS OFF)
    if(GAUGE_SANITIZE OR GAUGE_FUZZ)
        # UBSan leaves out the float checks unless named: a double too large
        # for the integer it is converted to, and a division by zero.
        set(GAUGE_SANITIZERS address,undefined,float-cast-overflow,float-divide-by-zero)
        add_compile_options(-fsanitize=${GAUGE_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
        add_link_options(-fsanitize=${GAUGE_SANITIZERS})
    endif()
    if(GAUGE_SANITIZE)
        # -Og, after the build type's -O3 and so in its place: every check
        # stays (optimising only ever removes some), and gcc compiles the
        # instrumented code three times as fast.
        add_compile_options(-Og)
    endif()
    if(GAUGE_COVERAGE)
        # -g0 after the build type's -g: gcov counts without debugging
        # information, which would cost a sixth of the tree's compile time.
        add_compile_options(--coverage -g0)
        add_link_options(--coverage)
        # Module processes that end by _exit write their counters first.
        add_compile_definitions(GAUGE_COVERAGE)
    endif()
endif()

find_program(GAUGE_WINDRES i686-w64-mingw32-windres REQUIRED)
find_program(GAUGE_OBJCOPY objcopy REQUIRED)

set(GAUGE_MODULE_DIR ${CMAKE_BINARY_DIR}/modules)
set(GAUGE_FRAME_DIR ${CMAKE_SOURCE_DIR}/frame)

# A path to a module as the test programs of this build open it.
function(gauge_module_path out target)
    if(GAUGE_WINDOWS)
        set(${out} "Z:$<TARGET_FILE:${target}>" PARENT_SCOPE)
    else()
        set(${out} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
    endif()
endfunction()

# What every module target shares: its file name and folder, hidden symbols,
# the frame's and the gauge's own headers, no exceptions, our warnings.
function(gauge_module_settings target name folder)
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${name}
        LIBRARY_OUTPUT_DIRECTORY ${GAUGE_MODULE_DIR}/${target}
        RUNTIME_OUTPUT_DIRECTORY ${GAUGE_MODULE_DIR}/${target}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${folder})
    # The module's code takes the module's float options in place of the host's.
    get_target_property(options ${target} COMPILE_OPTIONS)
    list(REMOVE_ITEM options ${GAUGE_HOST_FLOAT_OPTIONS})
    set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options}")
    target_compile_options(${target} PRIVATE ${GAUGE_MODULE_FLOAT_OPTIONS} -fno-exceptions -fno-rtti)
    gauge_warnings(${target})
endfunction()

# A native module <name>.so from its sources, exporting what the version
# script `map` lets through, with the compiled resource file `resources`
# in a section of its own.
function(gauge_native_module target name folder sources map resources resources_target)
    add_library(${target} SHARED ${sources} ${GAUGE_FRAME_DIR}/native_wsprintf.cpp
        ${GAUGE_FRAME_DIR}/native_sprintf.cpp)
    add_dependencies(${target} ${resources_target})
    # Relinked when the bitmaps change, since the link step embeds them.
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".so" LINK_DEPENDS "${map};${resources}")
    target_link_options(${target} PRIVATE -static-libgcc -static-libstdc++ -Wl,--version-script=${map})
    # The bitmaps travel inside the module, as a .gau carries them.
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${GAUGE_OBJCOPY} --add-section .gauge_resources=${resources}
                --set-section-flags .gauge_resources=noload,readonly $<TARGET_FILE:${target}>
        VERBATIM)
    gauge_module_settings(${target} ${name} ${folder})
endfunction()

# add_gauge_module(TARGET NAME <Module> SOURCES ... RESOURCE_SCRIPT <rc>
#                  PICTURES <folder> [FOLDER <headers>] [CUSTOM_LINKAGE]
#                  [EXPORTS <file>] [FUZZ_COPY])
# Builds <Module>.gau (Windows) or <Module>.so (native): the frame, the
# sources and the bitmaps of the folder PICTURES, exporting exactly Linkage
# and ImportTable, or what EXPORTS names instead (<file> without extension:
# <file>.def for the .gau, <file>.map for the .so). Its own headers lie in
# FOLDER (default: the calling folder). FUZZ_COPY: the fuzz build makes it a
# second time as TARGET_fuzz, its branches instrumented to steer the fuzzer
# (add_gauge, cmake/gauges.cmake, asks it for every gauge; the test fixtures
# are made by this function directly, without).
function(add_gauge_module target)
    cmake_parse_arguments(M "CUSTOM_LINKAGE;FUZZ_COPY" "NAME;RESOURCE_SCRIPT;PICTURES;EXPORTS;FOLDER" "SOURCES" ${ARGN})
    if(M_FOLDER)
        set(folder ${M_FOLDER})
    else()
        set(folder ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    set(frame_sources ${GAUGE_FRAME_DIR}/gauge_routines.cpp)
    if(NOT M_CUSTOM_LINKAGE)
        list(APPEND frame_sources ${GAUGE_FRAME_DIR}/module_linkage.cpp)
    endif()
    if(M_EXPORTS)
        get_filename_component(exports ${M_EXPORTS} ABSOLUTE)
    else()
        set(exports ${GAUGE_FRAME_DIR}/exports)
    endif()
    set(def ${exports}.def)
    set(map ${exports}.map)
    get_filename_component(rc ${M_RESOURCE_SCRIPT} ABSOLUTE)
    file(GLOB pictures CONFIGURE_DEPENDS ${M_PICTURES}/*.bmp)

    # The resource script compiled once per build: into an object the .gau
    # links, or into a .res file that the .so carries in a section.
    if(GAUGE_WINDOWS)
        set(resources ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.o)
        set(resource_format coff)
    else()
        set(resources ${CMAKE_CURRENT_BINARY_DIR}/${target}.res)
        set(resource_format res)
    endif()
    add_custom_command(OUTPUT ${resources}
        COMMAND ${GAUGE_WINDRES} --input-format=rc --output-format=${resource_format}
                --include-dir=${M_PICTURES} -i ${rc} -o ${resources}
        DEPENDS ${rc} ${pictures}
        WORKING_DIRECTORY ${M_PICTURES}
        COMMENT "Compiling the resources of ${M_NAME}"
        VERBATIM)

    if(GAUGE_WINDOWS)
        add_library(${target} SHARED ${M_SOURCES} ${frame_sources} ${GAUGE_FRAME_DIR}/windows_entry.cpp
                    ${resources} ${def})
        set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".gau")
        target_link_libraries(${target} PRIVATE user32)
        # No link time stamp, no symbols: two builds give the same bytes. The
        # link map beside the file names the functions of the stripped code.
        # ld would derive the preferred load address from the output path;
        # derived from the module's name alone, moving a folder or building
        # elsewhere leaves the bytes as they are. Within ld's own range, in
        # steps of 64 KiB.
        string(MD5 name_hash ${M_NAME})
        string(SUBSTRING ${name_hash} 0 4 name_hash)
        math(EXPR image_base "0x61300000 + (0x${name_hash} % 0xCC0) * 0x10000" OUTPUT_FORMAT HEXADECIMAL)
        target_link_options(${target} PRIVATE -static-libgcc -static-libstdc++ -s -Wl,--no-insert-timestamp
                            -Wl,--image-base=${image_base} -Wl,-Map=${GAUGE_MODULE_DIR}/${target}/${M_NAME}.map)
        gauge_module_settings(${target} ${M_NAME} ${folder})
    else()
        add_custom_target(${target}_resources DEPENDS ${resources})
        gauge_native_module(${target} ${M_NAME} ${folder} "${M_SOURCES};${frame_sources}" ${map} ${resources}
                            ${target}_resources)
        if(GAUGE_FUZZ AND M_FUZZ_COPY)
            gauge_native_module(${target}_fuzz ${M_NAME} ${folder} "${M_SOURCES};${frame_sources}" ${map} ${resources}
                                ${target}_resources)
            target_compile_options(${target}_fuzz PRIVATE -fsanitize=fuzzer-no-link)
        endif()
    endif()
endfunction()
