# The deliverable gauge modules as the tests, the tools and the Makefile take
# them, so that a new gauge is picked up by all of them with no edit.
#
# The list is the global property GAUGE_DELIVERABLES: the targets of the
# modules made in gauges/, in the order gauges/ adds them (add_gauge_module
# fills it, so gauges/ must have been added first). A module's file name is
# its target's OUTPUT_NAME; what else it needs is a property of its target:
#   GAUGE_OUTSIDE_VIEW  ON for a gauge whose knobs lie beside its screen:
#                       its previews and benchmarks show the outside
#   GAUGE_NAME          the gauge's name in its header, when it is not the
#                       module's own (scenarios may name either)

# gauge_deliverables(out): the targets of the deliverable modules.
function(gauge_deliverables out)
    get_property(targets GLOBAL PROPERTY GAUGE_DELIVERABLES)
    if(NOT targets)
        message(FATAL_ERROR "no gauge module is listed yet: gauges/ must be added before ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# gauge_deliverable_facts(target name_out outside_out gauge_out): a module's
# file name, whether it shows its outside (ON or OFF) and its gauge's name.
function(gauge_deliverable_facts target name_out outside_out gauge_out)
    get_target_property(name ${target} OUTPUT_NAME)
    get_target_property(outside ${target} GAUGE_OUTSIDE_VIEW)
    get_target_property(gauge ${target} GAUGE_NAME)
    if(outside)
        set(outside ON)
    else()
        set(outside OFF)
    endif()
    if(NOT gauge)
        set(gauge ${name})
    endif()
    set(${name_out} ${name} PARENT_SCOPE)
    set(${outside_out} ${outside} PARENT_SCOPE)
    set(${gauge_out} ${gauge} PARENT_SCOPE)
endfunction()

# gauge_deliverables_header(file): a C++ header that lists every deliverable
# module with the path the test programs of this build open it by.
function(gauge_deliverables_header file)
    gauge_deliverables(targets)
    set(entries "")
    foreach(target ${targets})
        gauge_deliverable_facts(${target} name outside gauge)
        gauge_module_path(path ${target})
        if(outside)
            set(outside true)
        else()
            set(outside false)
        endif()
        string(APPEND entries "    {\"${target}\", \"${name}\", \"${gauge}\", \"${path}\", ${outside}},\n")
    endforeach()
    file(GENERATE OUTPUT ${file} CONTENT
"// Every deliverable gauge module of this build, as gauges/ lists them;
// written by cmake/gauge_deliverables.cmake.
#pragma once

namespace gauge_modules {

struct Deliverable {
    const char* target;
    const char* name;   // the module's file name without its extension
    const char* gauge;  // the gauge's name in its header
    const char* path;   // as this build's test programs open it
    bool outside;       // its knobs lie beside its screen
};

inline constexpr Deliverable deliverables[] = {
${entries}};

}  // namespace gauge_modules
")
endfunction()

# gauge_deliverables_list(file): the same as lines of text for the Makefile
# and the scripts: NAME<TAB>PATH<TAB>outside|inside.
function(gauge_deliverables_list file)
    gauge_deliverables(targets)
    set(lines "")
    foreach(target ${targets})
        gauge_deliverable_facts(${target} name outside gauge)
        if(outside)
            set(view outside)
        else()
            set(view inside)
        endif()
        string(APPEND lines "${name}\t$<TARGET_FILE:${target}>\t${view}\n")
    endforeach()
    file(GENERATE OUTPUT ${file} CONTENT "${lines}")
endfunction()

# gauge_windows_deliverables(out): the deliverables' .gau files where the
# Windows tree (GAUGE_WINDOWS_TREE, which the Makefile gives the native
# tree) makes them, for the tests that run them beside the .so.
function(gauge_windows_deliverables out)
    gauge_deliverables(targets)
    set(files "")
    foreach(target ${targets})
        get_target_property(name ${target} OUTPUT_NAME)
        list(APPEND files "${GAUGE_WINDOWS_TREE}/modules/${target}/${name}.gau")
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()
