# Builds the fuzz target with clang and runs it for a bounded time.
# -DCLANGXX -DSOURCE_DIR (this folder) -DSOLVER_DIR -DBUILD_DIR -DSECONDS -DSOFTWARE_VERSION
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/project" -B "${BUILD_DIR}" -G Ninja
            "-DCMAKE_CXX_COMPILER=${CLANGXX}" -DCMAKE_BUILD_TYPE=Release
            "-DSOLVER_DIR=${SOLVER_DIR}" "-DFUZZ_SOURCE=${SOURCE_DIR}/fuzz_requests.cpp"
            "-DSOFTWARE_VERSION=${SOFTWARE_VERSION}"
    RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "configuring the fuzz target failed")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" -j 2 RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "building the fuzz target failed")
endif()
set(_corpus "${BUILD_DIR}/corpus")
file(MAKE_DIRECTORY "${_corpus}")
# Diagnostics of refused requests would flood the log: the target's standard
# error is closed (libFuzzer keeps its own and the sanitizer's reports).
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "HALVEX_FUZZ_SEEDS=${_corpus}" "ASAN_OPTIONS=detect_leaks=1"
            "${BUILD_DIR}/halvex_fuzz" "${_corpus}" "-dict=${SOURCE_DIR}/requests.dict"
            "-max_total_time=${SECONDS}" -close_fd_mask=2 -rss_limit_mb=2048 -max_len=65536
            "-artifact_prefix=${BUILD_DIR}/"
    RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "the fuzz target found a fault (exit ${_rc}); see the artifact in ${BUILD_DIR}")
endif()
