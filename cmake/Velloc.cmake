# velloc_add_library(NAME [GUI] DEPENDS dep...)
# A library is every .cpp/.h in its directory (recursively). Headers are included
# as <Library/Header.h> from the parent directory (Frameworks/ or App/).
# Non-GUI libraries may not link Qt Widgets or Gui: the model layer stays testable headless.
function(velloc_add_library name)
    cmake_parse_arguments(ARG "GUI" "" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(sources)
        set(scope PUBLIC)
        file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
        add_library(${name} STATIC ${sources} ${headers})
    else()
        # Not yet any code: an interface library keeps dependents linking.
        set(scope INTERFACE)
        add_library(${name} INTERFACE)
    endif()
    target_include_directories(${name} ${scope} ${CMAKE_CURRENT_SOURCE_DIR}/..)
    target_link_libraries(${name} ${scope} ${ARG_DEPENDS})
    if(ARG_GUI)
        target_link_libraries(${name} ${scope} Qt6::Widgets)
    endif()
endfunction()

# velloc_add_test(NAME [GUI] SOURCES_DIR dir DEPENDS dep...)
# One test executable per tested library; each gtest case becomes its own ctest.
function(velloc_add_test name)
    cmake_parse_arguments(ARG "GUI" "SOURCES_DIR" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.cpp ${ARG_SOURCES_DIR}/*.h)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    # Tests in subfolders share the support headers at the top of their folder.
    target_include_directories(${name} PRIVATE ${ARG_SOURCES_DIR})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE velloc_test_gui_main)
    else()
        target_link_libraries(${name} PRIVATE velloc_test_core_main)
    endif()
    # The catalogues too, so texts with plural forms read as the application's do.
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} VellocCatalogue GTest::gtest GTest::gmock Qt6::Test)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELLOC_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
