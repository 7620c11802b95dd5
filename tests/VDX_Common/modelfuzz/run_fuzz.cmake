# Builds the stream fuzz target with clang and runs it for a bounded time.
# -DCLANGXX -DSOURCE_DIR (this folder) -DCOMMON_DIR -DBUILD_DIR -DSECONDS
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/project" -B "${BUILD_DIR}" -G Ninja
            "-DCMAKE_CXX_COMPILER=${CLANGXX}" -DCMAKE_BUILD_TYPE=Release
            "-DCOMMON_DIR=${COMMON_DIR}" "-DFUZZ_DIR=${SOURCE_DIR}"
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
# A single allocation above 512 MB counts as unbounded: the largest a stored
# value may ask for is the image reader's own 256 MB limit.
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "VDX_FUZZ_SEEDS=${_corpus}" "ASAN_OPTIONS=detect_leaks=1"
            "QT_QPA_PLATFORM=offscreen"
            "${BUILD_DIR}/model_streams_fuzz" "${_corpus}"
            "-max_total_time=${SECONDS}" -rss_limit_mb=2048 -malloc_limit_mb=512 -max_len=8192
            -timeout=10 "-artifact_prefix=${BUILD_DIR}/"
    RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "the fuzz target found a fault (exit ${_rc}); see the artifact in ${BUILD_DIR}")
endif()
