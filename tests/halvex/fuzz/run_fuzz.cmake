# Runs the fuzz target (made by the build) for a bounded time.
# -DFUZZER (the program) -DSOURCE_DIR (this folder) -DWORK_DIR (corpus and
# artifacts) -DSECONDS
set(_corpus "${WORK_DIR}/corpus")
file(MAKE_DIRECTORY "${_corpus}")
# Diagnostics of refused requests would flood the log: the target's standard
# error is closed (libFuzzer keeps its own and the sanitizer's reports).
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "HALVEX_FUZZ_SEEDS=${_corpus}" "ASAN_OPTIONS=detect_leaks=1"
            "${FUZZER}" "${_corpus}" "-dict=${SOURCE_DIR}/requests.dict"
            "-max_total_time=${SECONDS}" -close_fd_mask=2 -rss_limit_mb=2048 -max_len=65536
            "-artifact_prefix=${WORK_DIR}/"
    RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "the fuzz target found a fault (exit ${_rc}); see the artifact in ${WORK_DIR}")
endif()
