# Read by CTest, once per test program, when the tests run: registers the program's
# GoogleTest suites as a few CTest tests, each one process that runs whole suites of about
# dv_group_cases cases in all. Starting a test program costs a quarter to half a second of
# processor time (Qt, the fonts, the folders), and a suite's fixture may start the local
# server; a process per suite paid that 315 times, which was most of the tests' time on two
# cores. Groups rather than one process per program keep the longest programs from running
# alone at the end. A suite stays whole, and the test main gives each case fresh folders.
#
# Set by the including file: dv_program, dv_target, dv_list_file, dv_environment,
# dv_case_timeout, dv_workdir, dv_group_cases, dv_alone_suites (suites whose cases run
# one CTest test each: cases long enough to be worth running side by side).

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
                list(APPEND "names_${suite}" "${case}")
            endif()
        endif()
    endforeach()
    # Suites in the program's order, cut into groups of about dv_group_cases cases; a
    # suite larger than that is a group of its own.
    set(groups "")
    set(group "")
    set(group_cases 0)
    set(group_count 0)
    set(alone_tests "")
    foreach(suite IN LISTS suites)
        set(cases "${cases_${suite}}")
        if(cases EQUAL 0)
            continue()
        endif()
        # list(FIND), not IN_LIST: CTest reads this file without the project's policies.
        list(FIND dv_alone_suites "${suite}" alone_at)
        if(alone_at GREATER -1)
            foreach(case IN LISTS "names_${suite}")
                list(APPEND alone_tests "${suite}.${case}")
            endforeach()
            continue()
        endif()
        math(EXPR together "${group_cases} + ${cases}")
        if(NOT group STREQUAL "" AND together GREATER dv_group_cases)
            math(EXPR group_count "${group_count} + 1")
            set("group_${group_count}" "${group}")
            set("group_${group_count}_cases" ${group_cases})
            set(group "")
            set(group_cases 0)
        endif()
        if(group STREQUAL "")
            set(group "${suite}.*")
        else()
            string(APPEND group ":${suite}.*")
        endif()
        math(EXPR group_cases "${group_cases} + ${cases}")
    endforeach()
    if(NOT group STREQUAL "")
        math(EXPR group_count "${group_count} + 1")
        set("group_${group_count}" "${group}")
        set("group_${group_count}_cases" ${group_cases})
    endif()
    # COST: CTest starts the costliest tests first, so that a long one does not start last
    # and run alone at the end. Without the times of an earlier run (a fresh build folder,
    # as in CI) it takes these: a group's cases, and a full group for an ALONE case, as
    # such cases are long by their declaration. Once a run has timed them, CTest uses its
    # own figures.
    set(content "")
    foreach(index RANGE 1 ${group_count})
        if(group_count EQUAL 0)
            break()
        endif()
        if(group_count EQUAL 1)
            set(name "${dv_target}")
        else()
            set(name "${dv_target}.${index}")
        endif()
        # Each case keeps the time-out it had alone, and a group of many gets a little more for each.
        math(EXPR timeout "${dv_case_timeout} + 20 * (${group_${index}_cases} - 1)")
        string(APPEND content
            "add_test([==[${name}]==] [==[${dv_program}]==] [==[--gtest_filter=${group_${index}}]==])\n"
            "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${dv_workdir}]==]"
            " ENVIRONMENT [==[${dv_environment}]==] TIMEOUT ${timeout} COST ${group_${index}_cases}"
            " LABELS [==[${dv_target}]==])\n")
    endforeach()
    foreach(test IN LISTS alone_tests)
        string(APPEND content
            "add_test([==[${dv_target}.${test}]==] [==[${dv_program}]==] [==[--gtest_filter=${test}]==])\n"
            "set_tests_properties([==[${dv_target}.${test}]==] PROPERTIES WORKING_DIRECTORY [==[${dv_workdir}]==]"
            " ENVIRONMENT [==[${dv_environment}]==] TIMEOUT ${dv_case_timeout} COST ${dv_group_cases}"
            " LABELS [==[${dv_target}]==])\n")
    endforeach()
    file(WRITE "${dv_list_file}" "${content}")
endif()
include("${dv_list_file}")
