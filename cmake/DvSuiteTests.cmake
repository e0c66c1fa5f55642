# Read by CTest, once per test program, when the tests run: registers one test per
# GoogleTest suite of the program (all its cases in one process) rather than one per
# case. Starting a test program costs about half a second of processor time (Qt, the
# fonts, the folders), which a run of every case on its own paid some fifteen hundred
# times; a suite keeps its cases apart through the fresh folders the test main gives
# each case.
#
# Set by the including file: dv_program, dv_target, dv_list_file, dv_environment,
# dv_case_timeout, dv_workdir.

if(NOT EXISTS "${dv_program}")
    add_test("${dv_target}_NOT_BUILT" "${dv_target}_NOT_BUILT")
    return()
endif()

# Listing starts the program too: the list is kept while the program is unchanged.
if(NOT EXISTS "${dv_list_file}" OR "${dv_program}" IS_NEWER_THAN "${dv_list_file}")
    execute_process(
        COMMAND "${dv_program}" --gtest_list_tests
        WORKING_DIRECTORY "${dv_workdir}"
        OUTPUT_VARIABLE listing
        ERROR_VARIABLE listing_errors
        RESULT_VARIABLE status
        TIMEOUT 60)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${dv_target} could not list its tests (${status}):\n${listing}${listing_errors}")
    endif()
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites "")
    set(suite "")
    foreach(line IN LISTS lines)
        # "Suite." starts a suite, "  Case" (maybe "  # GetParam() = ...") is one of its cases.
        string(REGEX REPLACE "[ \t]*#.*$" "" line "${line}")
        if(line STREQUAL "")
            continue()
        endif()
        if(line MATCHES "^[^ ]")
            string(REGEX REPLACE "\\.$" "" suite "${line}")
            if(suite MATCHES "^DISABLED_|/DISABLED_")
                set(suite "")
            else()
                list(APPEND suites "${suite}")
                set("cases_${suite}" 0)
            endif()
        elseif(NOT suite STREQUAL "")
            string(STRIP "${line}" case)
            if(NOT case MATCHES "^DISABLED_")
                math(EXPR "cases_${suite}" "${cases_${suite}} + 1")
            endif()
        endif()
    endforeach()
    set(content "")
    foreach(suite IN LISTS suites)
        set(cases "${cases_${suite}}")
        if(cases EQUAL 0)
            continue()
        endif()
        # Each case keeps the time-out it had alone, and a suite of many gets a little more for each.
        math(EXPR timeout "${dv_case_timeout} + 20 * (${cases} - 1)")
        string(APPEND content
            "add_test([==[${suite}]==] [==[${dv_program}]==] [==[--gtest_filter=${suite}.*]==])\n"
            "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${dv_workdir}]==]"
            " ENVIRONMENT [==[${dv_environment}]==] TIMEOUT ${timeout} LABELS [==[${dv_target}]==])\n")
    endforeach()
    file(WRITE "${dv_list_file}" "${content}")
endif()
include("${dv_list_file}")
