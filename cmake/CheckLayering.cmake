cmake_minimum_required(VERSION 3.25)
# Fails when a library includes a header of a library above it.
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
    BKDataTypes BKViewTypes VellocModel SyncLedger VellocUI TesselStyle TesselJS)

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
message(STATUS "Layering holds")
