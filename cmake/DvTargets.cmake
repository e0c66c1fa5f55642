# dv_add_library(<name> [GUI] [UNITY_BATCH <n>] SOURCES ... [LIBS ...])
#   One library per folder of src/. Core libraries share the QtCore precompiled header,
#   GUI libraries the one with QtWidgets.
# dv_add_test(<name> [GUI] [TIMEOUT <s>] [UNITY_BATCH <n>] SOURCES ... [LIBS ...])
#   A GoogleTest executable run by CTest with an offscreen platform and Tehran time.
# dv_apply_common(<target> <gui> [TEST] [UNITY_BATCH <n>])
#   Warnings, definitions, the shared precompiled header and the unity batches, for a
#   target made by hand (the application, the benchmarks, the test mains).
#
# Unity builds: with DV_UNITY_BUILD (on by default) a target compiles its sources in
# batches of DV_UNITY_BATCH files (or the target's UNITY_BATCH), so that headers are parsed
# and their inline code compiled once per batch instead of once per file. A file whose
# file-local names clash with another's is better renamed; one that cannot share a batch
# at all stays out of it with, in its folder's CMakeLists.txt:
#   set_source_files_properties(Foo.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Batches can hide a missing #include: build once with
#   -DDV_UNITY_BUILD=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
# to compile every file on its own.

set(DV_UNITY_BATCH 8 CACHE STRING "Sources per unity batch unless a target sets its own")

set(DV_PCH_CORE ${CMAKE_SOURCE_DIR}/cmake/pch/CorePch.h)
set(DV_PCH_GUI ${CMAKE_SOURCE_DIR}/cmake/pch/GuiPch.h)
set(DV_PCH_TEST ${CMAKE_SOURCE_DIR}/cmake/pch/TestPch.h)
set(DV_PCH_TEST_GUI ${CMAKE_SOURCE_DIR}/cmake/pch/TestGuiPch.h)

function(dv_compile_settings target)
    target_compile_options(${target} PRIVATE ${DV_WARNINGS})
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
        QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
endfunction()

# Each precompiled header is built once, in a target of its own, and every target of its
# kind reuses it: one per target cost about a minute of a cold build each. The holder
# compiles with the same flags as its users, or GCC would refuse the header (-Winvalid-pch
# says so in the build log).
function(dv_add_pch_holder name header)
    add_library(${name} OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/PchAnchor.cpp)
    target_link_libraries(${name} PRIVATE ${ARGN})
    dv_compile_settings(${name})
    target_precompile_headers(${name} PRIVATE ${header})
endfunction()

dv_add_pch_holder(dv_pch_core ${DV_PCH_CORE} Qt6::Core Boost::json QCoro6::Core)
dv_add_pch_holder(dv_pch_test ${DV_PCH_TEST} Qt6::Core Boost::json QCoro6::Core GTest::gmock)
if(NOT DV_CORE_ONLY)
    dv_add_pch_holder(dv_pch_gui ${DV_PCH_GUI} Qt6::Widgets Boost::json QCoro6::Core)
    dv_add_pch_holder(dv_pch_test_gui ${DV_PCH_TEST_GUI} Qt6::Widgets Boost::json QCoro6::Core GTest::gmock)
endif()

function(dv_apply_common target gui)
    cmake_parse_arguments(ARG "TEST" "UNITY_BATCH" "" ${ARGN})
    dv_compile_settings(${target})
    if(ARG_TEST AND gui)
        set(holder dv_pch_test_gui)
    elseif(ARG_TEST)
        set(holder dv_pch_test)
    elseif(gui)
        set(holder dv_pch_gui)
    else()
        set(holder dv_pch_core)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${holder})
    if(NOT ARG_UNITY_BATCH)
        set(ARG_UNITY_BATCH ${DV_UNITY_BATCH})
    endif()
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ${DV_UNITY_BUILD}
        UNITY_BUILD_BATCH_SIZE ${ARG_UNITY_BATCH})
endfunction()

function(dv_add_library name)
    cmake_parse_arguments(ARG "GUI" "UNITY_BATCH" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC Qt6::Core Boost::json QCoro6::Core ${ARG_LIBS})
    if(ARG_GUI)
        target_link_libraries(${name} PUBLIC Qt6::Gui Qt6::Widgets)
    endif()
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    dv_apply_common(${name} "${ARG_GUI}" UNITY_BATCH "${ARG_UNITY_BATCH}")
endfunction()

# ON registers every test case with CTest on its own (slower: a program start per case).
option(DV_TEST_PER_CASE "One CTest test per test case instead of per suite" OFF)

set(DV_TEST_ENV "QT_QPA_PLATFORM=offscreen;TZ=Asia/Tehran;DV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

function(dv_add_test name)
    cmake_parse_arguments(ARG "GUI" "TIMEOUT;UNITY_BATCH" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE dv_test_main_gui)
    else()
        target_link_libraries(${name} PRIVATE dv_test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    dv_apply_common(${name} "${ARG_GUI}" TEST UNITY_BATCH "${ARG_UNITY_BATCH}")
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    if(DV_TEST_PER_CASE)
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "${DV_TEST_ENV}" TIMEOUT ${ARG_TIMEOUT})
    else()
        dv_add_suite_tests(${name} ${ARG_TIMEOUT})
    endif()
endfunction()

# One CTest test per GoogleTest suite of the program, found when the tests run
# (cmake/DvSuiteTests.cmake says why).
function(dv_add_suite_tests target case_timeout)
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
    file(GENERATE OUTPUT "${include_file}" CONTENT
"set(dv_program [==[$<TARGET_FILE:${target}>]==])
set(dv_target [==[${target}]==])
set(dv_list_file [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake]==])
set(dv_environment [==[${DV_TEST_ENV}]==])
set(dv_case_timeout ${case_timeout})
set(dv_workdir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
include([==[${CMAKE_SOURCE_DIR}/cmake/DvSuiteTests.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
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
