cmake_minimum_required(VERSION 3.25)
# Fails when a library includes a header of a library above it (or of the
# application), when a file of the model includes one of a model folder above
# its own, or when the application's files include each other in a circle.
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckLayering.cmake
#
# Each entry: a directory and the libraries its code may include (itself included).
set(layers
    "Frameworks/Platform:Platform"
    "Frameworks/TesselBase:Platform,TesselBase"
    "Frameworks/TesselFoundation:Platform,TesselBase,TesselFoundation"
    "Frameworks/BKDataTypes:Platform,BKDataTypes"
    "Frameworks/VellocModel:Platform,TesselBase,TesselFoundation,BKDataTypes,VellocModel"
    "Frameworks/PlatformUI:Platform,PlatformUI"
    "Frameworks/TesselAppKit:Platform,PlatformUI,TesselBase,TesselFoundation,TesselAppKit"
    "Frameworks/VellocUI:Platform,PlatformUI,TesselBase,TesselFoundation,TesselAppKit,BKDataTypes,VellocModel,VellocUI"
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

# Inside the model its folders are layered too. The objects, their notes, the
# editing context with its derived values and the settings are one layer (their
# units include one another); the store, attachments, outline order, row
# support and fetching (live fetches, caches) build on it, perspectives on
# fetching, the tree controllers on all of these and the forecast on the
# trees; the notifications (what should be notified) and the external
# actions (changes other processes ask for) on the core alone; the event
# distributor on nothing else of the model;
# TesselDataObjects (like
# the top-level VLMErrors.h, folder ".") on nothing else of the model. A header, which everyone who
# includes it sees, stays within its folder's list; a source may reach the
# further folders named after the second colon (the editing context writes
# transactions, the task operations and markers ask the store).
set(model_core ".,TesselDataObjects,Objects,Notes,EditingContext,Settings")
set(model_folders
    ".:.:"
    "TesselDataObjects:TesselDataObjects:"
    "Objects:${model_core}:Store"
    "Notes:${model_core}:"
    "EditingContext:${model_core}:Store"
    "Settings:${model_core}:"
    "Store:${model_core},Store:Attachments"
    "Attachments:${model_core},Store,Attachments:"
    "OutlineOrder:${model_core},OutlineOrder:Store"
    "RowSupport:${model_core},RowSupport:Store"
    "Fetching:${model_core},Fetching:Store"
    "Notifications:${model_core},Notifications:Store"
    "External:${model_core},External:Store"
    "Events:Events:"
    "Perspectives:${model_core},Fetching,Perspectives:Store"
    "Pasteboard:${model_core},Pasteboard:OutlineOrder,Store"
    "Trees:${model_core},Fetching,Perspectives,OutlineOrder,RowSupport,Pasteboard,Trees:Store"
    "Forecast:${model_core},Fetching,Perspectives,OutlineOrder,RowSupport,Pasteboard,Trees,Forecast:Store"
)
set(model_dir "${SOURCE_DIR}/Frameworks/VellocModel")
set(model_known "")
foreach(entry IN LISTS model_folders)
    string(REGEX MATCH "^[^:]*" folder "${entry}")
    list(APPEND model_known "${folder}")
endforeach()
file(GLOB_RECURSE model_files "${model_dir}/*.h" "${model_dir}/*.cpp")
set(failures "")
foreach(file IN LISTS model_files)
    file(RELATIVE_PATH rel "${model_dir}" "${file}")
    if(rel MATCHES "/")
        string(REGEX REPLACE "/.*" "" folder "${rel}")
    else()
        set(folder ".")
    endif()
    if(NOT folder IN_LIST model_known)
        string(APPEND failures "  Frameworks/VellocModel/${rel}: its folder ${folder} has no entry\n")
        continue()
    endif()
    foreach(entry IN LISTS model_folders)
        if(entry MATCHES "^([^:]*):([^:]*):(.*)$" AND CMAKE_MATCH_1 STREQUAL folder)
            string(REPLACE "," ";" allowed "${CMAKE_MATCH_2}")
            string(REPLACE "," ";" more "${CMAKE_MATCH_3}")
            if(file MATCHES "\\.cpp$")
                list(APPEND allowed ${more})
            endif()
        endif()
    endforeach()
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]VellocModel/")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]VellocModel/([^\">]+)[\">].*" "\\1" included "${line}")
        if(included MATCHES "/")
            string(REGEX REPLACE "/.*" "" target "${included}")
        else()
            set(target ".")
        endif()
        if(NOT target IN_LIST allowed)
            string(APPEND failures "  Frameworks/VellocModel/${rel}: includes ${included}\n")
        endif()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "Includes across the model's folders against their layers:\n${failures}")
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
