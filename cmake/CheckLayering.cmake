cmake_minimum_required(VERSION 3.25)
# Fails when a library includes a header of a library above it (or of the
# application), or when the application's files include each other in a circle.
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckLayering.cmake
#
# Each entry: a directory and the libraries its code may include (itself included).
set(layers
    "Frameworks/Platform:Platform"
    "Frameworks/TesselBase:Platform,TesselBase"
    "Frameworks/TesselFoundation:Platform,TesselBase,TesselFoundation"
    "Frameworks/VellocModel:Platform,TesselBase,TesselFoundation,VellocModel"
    "Frameworks/PlatformUI:Platform,PlatformUI"
    "Frameworks/TesselAppKit:Platform,PlatformUI,TesselBase,TesselFoundation,TesselAppKit"
    "Frameworks/VellocUI:Platform,PlatformUI,TesselBase,TesselFoundation,TesselAppKit,VellocModel,VellocUI"
)
set(all_libraries Platform PlatformUI TesselBase TesselFoundation TesselAppKit TesselDataObjects
    BKDataTypes BKViewTypes VellocModel SyncLedger VellocUI TesselStyle TesselJS App)

set(failures "")
foreach(layer IN LISTS layers)
    string(REPLACE ":" ";" parts "${layer}")
    list(GET parts 0 dir)
    list(GET parts 1 allowed)
    string(REPLACE "," ";" allowed "${allowed}")
    file(GLOB_RECURSE files "${SOURCE_DIR}/${dir}/*.h" "${SOURCE_DIR}/${dir}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][A-Za-z]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([A-Za-z]+)/.*" "\\1" lib "${line}")
            if(lib IN_LIST all_libraries AND NOT lib IN_LIST allowed)
                file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
                string(APPEND failures "  ${rel}: includes ${lib}\n")
            endif()
        endforeach()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "Upward includes:\n${failures}")
endif()

# The application (App/) is the top layer; inside it no file may depend on
# itself through others. A unit is a header with its source (X.h and X.cpp);
# unit X depends on unit Y when either of its files includes "App/Y.h".
file(GLOB_RECURSE app_files "${SOURCE_DIR}/App/*.h" "${SOURCE_DIR}/App/*.cpp")
set(units "")
foreach(file IN LISTS app_files)
    file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
    string(REGEX REPLACE "\\.(h|cpp)$" "" unit "${rel}")
    list(APPEND units "${unit}")
    string(MAKE_C_IDENTIFIER "${unit}" key)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"App/[^\"]+\\.h\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"(App/[^\"]+)\\.h\".*" "\\1" included "${line}")
        if(NOT included STREQUAL unit)
            list(APPEND depends_${key} "${included}")
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES units)

# Peel off units that depend on no unit still left, then units no unit still
# left depends on; what remains lies on a cycle.
set(left ${units})
set(peeled TRUE)
while(peeled)
    set(peeled FALSE)
    set(kept "")
    foreach(unit IN LISTS left)
        string(MAKE_C_IDENTIFIER "${unit}" key)
        set(depends_on_left FALSE)
        set(depended_on FALSE)
        foreach(other IN LISTS left)
            string(MAKE_C_IDENTIFIER "${other}" other_key)
            if(other IN_LIST depends_${key})
                set(depends_on_left TRUE)
            endif()
            if(unit IN_LIST depends_${other_key})
                set(depended_on TRUE)
            endif()
        endforeach()
        if(depends_on_left AND depended_on)
            list(APPEND kept "${unit}")
        else()
            set(peeled TRUE)
        endif()
    endforeach()
    set(left ${kept})
endwhile()
if(left)
    set(cycles "")
    foreach(unit IN LISTS left)
        string(MAKE_C_IDENTIFIER "${unit}" key)
        set(on_cycle "")
        foreach(included IN LISTS depends_${key})
            if(included IN_LIST left)
                list(APPEND on_cycle "${included}")
            endif()
        endforeach()
        list(JOIN on_cycle ", " on_cycle)
        string(APPEND cycles "  ${unit} includes ${on_cycle}\n")
    endforeach()
    message(FATAL_ERROR "Include cycles among the application's files:\n${cycles}")
endif()
message(STATUS "Layering holds")
