# Runs the test functions of a Qt Test executable that are not in SKIP (a
# list): the part of a split test that has no CTest case of its own.
# cmake -DTEST=<executable> -DSKIP=<f1;f2> -P VdxRunRest.cmake
cmake_minimum_required(VERSION 3.25)
# Qt Test answers -functions and leaves the program at once, before the test
# object is destroyed: a temporary folder it made on construction would stay.
# The listing run gets a temporary folder of its own, removed after it.
string(RANDOM LENGTH 12 _tag)
set(_scratch "${CMAKE_CURRENT_BINARY_DIR}/.listing-${_tag}")
file(MAKE_DIRECTORY "${_scratch}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${_scratch}" "${TEST}" -functions
                OUTPUT_VARIABLE _listing RESULT_VARIABLE _rc)
file(REMOVE_RECURSE "${_scratch}")
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${TEST} -functions failed (${_rc})")
endif()
string(REPLACE "()" "" _listing "${_listing}")
string(REGEX REPLACE "[\r\n]+" ";" _functions "${_listing}")
set(_rest "")
foreach(_function IN LISTS _functions)
    string(STRIP "${_function}" _function)
    if(_function AND NOT _function IN_LIST SKIP)
        list(APPEND _rest "${_function}")
    endif()
endforeach()
if(NOT _rest)
    return()
endif()
execute_process(COMMAND "${TEST}" ${_rest} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${TEST} failed (${_rc})")
endif()
