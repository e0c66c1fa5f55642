# dv_add_library(<name> [GUI] SOURCES ... [LIBS ...])
#   One library per folder of src/. Core libraries get the QtCore precompiled header,
#   GUI libraries the one with QtWidgets.
# dv_add_test(<name> [GUI] SOURCES ... [LIBS ...])
#   A GoogleTest executable run by CTest with an offscreen platform and Tehran time.

set(DV_PCH_CORE ${CMAKE_SOURCE_DIR}/cmake/pch/CorePch.h)
set(DV_PCH_GUI ${CMAKE_SOURCE_DIR}/cmake/pch/GuiPch.h)

function(dv_apply_common target gui)
    target_compile_options(${target} PRIVATE ${DV_WARNINGS})
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
        QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
    if(gui)
        target_precompile_headers(${target} PRIVATE ${DV_PCH_GUI})
    else()
        target_precompile_headers(${target} PRIVATE ${DV_PCH_CORE})
    endif()
endfunction()

function(dv_add_library name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC Qt6::Core Boost::json ${ARG_LIBS})
    if(ARG_GUI)
        target_link_libraries(${name} PUBLIC Qt6::Gui Qt6::Widgets)
    endif()
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    dv_apply_common(${name} "${ARG_GUI}")
endfunction()

set(DV_TEST_ENV "QT_QPA_PLATFORM=offscreen;TZ=Asia/Tehran;DV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

function(dv_add_test name)
    cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE dv_test_main_gui)
    else()
        target_link_libraries(${name} PRIVATE dv_test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    dv_apply_common(${name} "${ARG_GUI}")
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${DV_TEST_ENV}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# Adds a sub-folder once it has a CMakeLists.txt. Its parent folder is watched, so a
# folder that appears later joins the build without a manual re-configure.
macro(dv_add_subdirectory_if_present dir)
    get_filename_component(_dv_parent ${CMAKE_CURRENT_SOURCE_DIR}/${dir} DIRECTORY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_dv_parent})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
        add_subdirectory(${dir})
    endif()
endmacro()
