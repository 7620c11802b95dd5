# Runs the stream fuzz target (made by the build) for a bounded time.
# -DFUZZER (the program) -DWORK_DIR (corpus and artifacts) -DSECONDS
set(_corpus "${WORK_DIR}/corpus")
file(MAKE_DIRECTORY "${_corpus}")
# A single allocation above 512 MB counts as unbounded: the largest a stored
# value may ask for is the image reader's own 256 MB limit.
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "VDX_FUZZ_SEEDS=${_corpus}" "ASAN_OPTIONS=detect_leaks=1"
            "QT_QPA_PLATFORM=offscreen"
            "${FUZZER}" "${_corpus}"
            "-max_total_time=${SECONDS}" -rss_limit_mb=2048 -malloc_limit_mb=512 -max_len=8192
            -timeout=10 "-artifact_prefix=${WORK_DIR}/"
    RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "the fuzz target found a fault (exit ${_rc}); see the artifact in ${WORK_DIR}")
endif()
