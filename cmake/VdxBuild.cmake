# Build defaults shared by every deliverable: language level, warnings, ccache,
# output folders and the helpers that keep each CMakeLists.txt short.

set(VDX_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()
# Debug info is only wanted for stack traces; keep it light so links stay fast.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "" FORCE)

# Tests and benchmarks that draw do so with Mesa's software rasterizer.
# Left to itself it starts a worker thread per core for every window and
# hands each frame's tiles around them; the suite runs many windows beside
# one another, and the workers' hand-offs cost a third to a half more CPU
# than drawing on the render thread itself, for the same pictures.
# Each program compiles the same shaders to machine code with LLVM, 0.5-1 s
# of a walk's CPU and several seconds of a main road's, and each test's cache
# folder starts empty: the compiled shaders go to one cache of the build tree
# instead, which Mesa keeps sound for many programs at once, keyed by the
# shader's text and the driver's build.
set(VDX_TEST_GL_ENV "LIBGL_ALWAYS_SOFTWARE=1;LP_NUM_THREADS=0;MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/tests/cache/mesa")
# Mesa makes only the last folder of its cache's path.
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/tests/cache/mesa")

# Linking is a large share of a clean build (well over a hundred test and
# benchmark executables against the shared libraries); lld links them in about
# a quarter of the default linker's time.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" VDX_HAVE_LLD)
if(VDX_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Sanitizers for a build tree of their own (say build-asan), never the one
# `make test` runs in: VDX_SANITIZE takes a list such as "address;undefined"
# and every target, libraries, plug-ins, programs, tests and benchmarks, is
# compiled and linked with it. Frame pointers keep the reports' stacks whole.
set(VDX_SANITIZE "" CACHE STRING "Sanitizers every target is built with, e.g. address;undefined (empty: none)")
if(VDX_SANITIZE)
    list(JOIN VDX_SANITIZE "," _vdx_sanitizers)
    add_compile_options(-fsanitize=${_vdx_sanitizers} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${_vdx_sanitizers})
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    # Precompiled headers change the preprocessor output ccache hashes; these
    # sloppiness settings are what lets ccache still hit with them.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# Everything runnable lands in one folder: vendrix, the library, the plug-ins
# (found beside the program at run time), tests and benchmarks.
set(VDX_BIN_DIR "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${VDX_BIN_DIR}")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${VDX_BIN_DIR}")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(CMAKE_BUILD_RPATH "\$ORIGIN;\$ORIGIN/..")
set(CMAKE_INSTALL_RPATH "\$ORIGIN")

set(VDX_SOFTWARE_VERSION "5.0.2.130")

# Precompiled headers pay only where many sources share them: the shared
# library, and the tests that link it (one header for all of them). A target of
# one or two sources would spend more on building its own than it saves, and
# sources that use little of Qt (the solver) only get slower from loading it.
# VDX_NO_PCH=ON builds without any, which shows a file that does not include
# what it uses; the header check test does the same for every library header.
option(VDX_NO_PCH "Build without precompiled headers" OFF)

set(VDX_PCH_HEADERS
    <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
    <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QDebug> <QtCore/QDateTime>
    <QtCore/QFile> <QtCore/QDir> <QtCore/QDataStream>)

# VDX_WERROR=ON (the tree `make test` builds) turns every compiler and moc
# warning of our own targets into an error, so that a new one stops the
# build instead of scrolling past. Headers of Qt and the other libraries are
# system headers and stay out of it; moc's warnings go through a wrapper that
# lets through only what cmake/VdxMocAllowed.txt lists, with its reason.
option(VDX_WERROR "Compiler and moc warnings of our own targets are errors" OFF)
# Every target of ours runs moc through cmake/VdxMoc.sh.in, which also keeps
# moc to the headers it needs.
set(VDX_MOC_WRAPPER "${CMAKE_BINARY_DIR}/tools/vdx-moc")

# Written on first use: Qt's moc is known only once Qt has been found.
function(_vdx_moc_wrapper)
    get_property(_done GLOBAL PROPERTY VDX_MOC_WRAPPER_WRITTEN)
    if(_done)
        return()
    endif()
    get_target_property(VDX_REAL_MOC Qt6::moc IMPORTED_LOCATION)
    if(NOT VDX_REAL_MOC)
        get_target_property(VDX_REAL_MOC Qt6::moc LOCATION)
    endif()
    set(VDX_MOC_ALLOWED "${VDX_CMAKE_DIR}/VdxMocAllowed.txt")
    set(VDX_MOC_KEEP_SOURCE "${CMAKE_SOURCE_DIR}")
    set(VDX_MOC_KEEP_BINARY "${CMAKE_BINARY_DIR}")
    set(VDX_MOC_KEEP_QT_HEADERS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS}")
    set(VDX_MOC_KEEP_QT_MKSPECS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_ARCHDATA}/mkspecs")
    configure_file("${VDX_CMAKE_DIR}/VdxMoc.sh.in" "${VDX_MOC_WRAPPER}" @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set_property(GLOBAL PROPERTY VDX_MOC_WRAPPER_WRITTEN TRUE)
endfunction()

# The warning flags of our own code, for the few targets built without the
# rest of vdx_target_defaults.
function(vdx_target_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    _vdx_moc_wrapper()
    set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${VDX_MOC_WRAPPER}")
    if(VDX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

function(vdx_target_defaults target)
    vdx_target_warnings(${target})
    target_compile_definitions(${target} PRIVATE
        VDX_SOFTWARE_VERSION="${VDX_SOFTWARE_VERSION}")
endfunction()

# The shared library's own precompiled header.
function(vdx_precompile_headers target)
    if(NOT VDX_NO_PCH)
        target_precompile_headers(${target} PRIVATE ${VDX_PCH_HEADERS})
    endif()
endfunction()

# Qt's test header looks at the test's own folders, which differ from test
# to test and would make the shared header unusable for all but one; only
# QFINDTESTDATA needs them, and the tests take their data from
# VDX_TEST_DATA_DIR instead.
function(_vdx_test_pch_options target)
    target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
endfunction()

# The precompiled headers the tests share, one per kind of test: `library`
# for those that link the shared library, `solver` for the solver's, which
# link Qt Core and Network only (Qt's test header looks at which Qt modules
# a program uses, so one header cannot serve both). Each one's owner is a
# tiny program built like a test, so that every compile option the compiler
# checks before using the header matches the tests' own.
function(_vdx_test_pch_target kind out)
    set(${out} "" PARENT_SCOPE)
    if(VDX_NO_PCH)
        return()
    endif()
    if(kind STREQUAL "library")
        set(_owner vdx_test_pch)
        set(_libs Qt6::Test VDX_Common)
        set(_headers ${VDX_PCH_HEADERS} <QtTest/QtTest> <QtCore/QTemporaryDir> <QtGui/QImage>)
    elseif(kind STREQUAL "solver")
        set(_owner vdx_solver_test_pch)
        set(_libs Qt6::Test halvex_core)
        set(_headers <QtTest/QtTest> <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QJsonArray>
            <cmath> <limits> <vector>)
    else()
        message(FATAL_ERROR "no tests' precompiled header of the kind '${kind}'")
    endif()
    if(NOT TARGET ${_owner})
        set(_src "${CMAKE_BINARY_DIR}/tests/${_owner}.cpp")
        file(CONFIGURE OUTPUT "${_src}" CONTENT "int main() { return 0; }\n")
        add_executable(${_owner} "${_src}")
        set_target_properties(${_owner} PROPERTIES
            RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/bin" AUTOMOC OFF)
        _vdx_test_pch_options(${_owner})
        target_link_libraries(${_owner} PRIVATE ${_libs})
        vdx_target_defaults(${_owner})
        target_precompile_headers(${_owner} PRIVATE ${_headers})
    endif()
    set(${out} ${_owner} PARENT_SCOPE)
endfunction()

# Gives the tests' shared header of `kind` (see _vdx_test_pch_target) to a
# test program (or benchmark) made outside vdx_add_test.
function(_vdx_use_test_pch target kind)
    _vdx_test_pch_target(${kind} _pch)
    if(NOT _pch)
        return()
    endif()
    _vdx_test_pch_options(${target})
    target_precompile_headers(${target} REUSE_FROM ${_pch})
    # Most tests include their moc output in their own source, which
    # leaves this file next to empty: loading the header would cost it
    # seconds for nothing. Where a header of the test (a fixture, a fake)
    # is moc'ed into it, the file parses all that header pulls in, and the
    # shared header saves a third of its time.
    _vdx_has_moc_headers(${target} _moc)
    if(NOT _moc)
        get_target_property(_bin ${target} BINARY_DIR)
        set_source_files_properties("${_bin}/${target}_autogen/mocs_compilation.cpp"
            TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

# True in `out` when moc would put a class of one of the target's headers
# into its mocs_compilation.cpp: a header among its sources, or one beside a
# source of the same name, that declares a Qt meta-object.
function(_vdx_has_moc_headers target out)
    set(${out} FALSE PARENT_SCOPE)
    get_target_property(_automoc ${target} AUTOMOC)
    if(NOT _automoc)
        return()
    endif()
    get_target_property(_dir ${target} SOURCE_DIR)
    get_target_property(_sources ${target} SOURCES)
    set(_headers)
    foreach(_src IN LISTS _sources)
        if(_src MATCHES "^\\$<")
            continue()
        endif()
        get_filename_component(_abs "${_src}" ABSOLUTE BASE_DIR "${_dir}")
        if(_abs MATCHES "\\.(h|hpp|hxx)$")
            list(APPEND _headers "${_abs}")
        elseif(_abs MATCHES "\\.(cpp|cxx|cc)$")
            string(REGEX REPLACE "\\.[^.]+$" ".h" _beside "${_abs}")
            list(APPEND _headers "${_beside}")
        endif()
    endforeach()
    foreach(_h IN LISTS _headers)
        if(EXISTS "${_h}")
            file(STRINGS "${_h}" _meta REGEX "Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
            if(_meta)
                set(${out} TRUE PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
endfunction()

# The test programs' own code only drives the libraries, which keep -O2 (what
# is shipped and what the benchmarks measure); at -O2 the optimiser took
# about a third of each test's compile time. -Og keeps the tests' line tables
# and inlining of the trivial, and __OPTIMIZE__ defined, so the tests' shared
# header built at -O2 stays valid for them; it leaves out the passes of -O1
# that would stand in a debugger's way, a tenth of a test's compile, and the
# tests that walk pictures and buffers in loops of their own run as fast as
# at -O1 (at -O0 every accessor in those loops is a call, and such a test ran
# twice as long). Helpers (phantoms and fakes that deliver frames in real
# time) are libraries and keep -O2.
function(_vdx_test_code_options target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
endfunction()

# True in `out` when `target` links VDX_Common, itself or through the
# libraries it links.
function(_vdx_links_common target out)
    set(_seen)
    set(_todo ${target})
    set(_found FALSE)
    while(_todo AND NOT _found)
        list(POP_FRONT _todo _t)
        if(_t IN_LIST _seen OR NOT TARGET ${_t})
            continue()
        endif()
        list(APPEND _seen ${_t})
        get_target_property(_type ${_t} TYPE)
        set(_libs)
        if(NOT _type STREQUAL "INTERFACE_LIBRARY" AND _t STREQUAL target)
            get_target_property(_libs ${_t} LINK_LIBRARIES)
        else()
            get_target_property(_libs ${_t} INTERFACE_LINK_LIBRARIES)
        endif()
        foreach(_l IN LISTS _libs)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _l "${_l}")
            if(_l STREQUAL "VDX_Common")
                set(_found TRUE)
            elseif(TARGET ${_l})
                list(APPEND _todo ${_l})
            endif()
        endforeach()
    endwhile()
    set(${out} ${_found} PARENT_SCOPE)
endfunction()

# vdx_share_test_pch(<dir>): every test program and benchmark under <dir>
# that is a Qt Test program over the shared library and has no precompiled
# header yet gets the tests' shared one: its own Qt Quick Test runners, the
# programs that link the library through a plug-in's objects, the benchmarks.
# Called once at the end of tests/ and bench/, so no CMakeLists.txt needs to
# ask for it.
function(vdx_share_test_pch dir)
    if(VDX_NO_PCH)
        return()
    endif()
    _vdx_programs_under("${dir}" _programs)
    foreach(_t IN LISTS _programs)
        get_target_property(_own ${_t} PRECOMPILE_HEADERS)
        get_target_property(_reuse ${_t} PRECOMPILE_HEADERS_REUSE_FROM)
        if(_own OR _reuse)
            continue()
        endif()
        get_target_property(_libs ${_t} LINK_LIBRARIES)
        get_target_property(_out ${_t} RUNTIME_OUTPUT_DIRECTORY)
        set(_bench FALSE)
        if(_out STREQUAL "${CMAKE_BINARY_DIR}/bench/bin")
            set(_bench TRUE)
        endif()
        if(NOT _bench AND NOT "Qt6::Test" IN_LIST _libs AND NOT "Qt6::QuickTest" IN_LIST _libs)
            continue()
        endif()
        _vdx_links_common(${_t} _common)
        if(_common)
            # A benchmark's source parses as much of Qt as a test's; linked
            # with Qt Test, it is compiled with the very definitions the
            # shared header was made with, and can load it.
            if(_bench AND NOT "Qt6::Test" IN_LIST _libs)
                target_link_libraries(${_t} PRIVATE Qt6::Test)
            endif()
            _vdx_resources_apart(${_t})
            _vdx_use_test_pch(${_t} library)
        endif()
    endforeach()
endfunction()

# The resource compiler's sources (made at build time, so they cannot be
# exempted from a precompiled header by name) would each load the header:
# seconds for a file of data. A program's resource lists (.qrc) are compiled
# in an object library of their own instead, <target>_resources, whose
# objects are linked into the program whole, so every resource is still
# registered at start-up.
function(_vdx_resources_apart target)
    get_target_property(_sources ${target} SOURCES)
    set(_qrc ${_sources})
    list(FILTER _qrc INCLUDE REGEX "\\.qrc$")
    if(NOT _qrc)
        return()
    endif()
    list(FILTER _sources EXCLUDE REGEX "\\.qrc$")
    get_target_property(_dir ${target} SOURCE_DIR)
    set(_abs)
    foreach(_q IN LISTS _qrc)
        get_filename_component(_q "${_q}" ABSOLUTE BASE_DIR "${_dir}")
        list(APPEND _abs "${_q}")
    endforeach()
    set_property(TARGET ${target} PROPERTY SOURCES ${_sources})
    add_library(${target}_resources OBJECT ${_abs})
    set_target_properties(${target}_resources PROPERTIES AUTORCC ON AUTOMOC OFF)
    target_link_libraries(${target}_resources PRIVATE Qt6::Core)
    target_link_libraries(${target} PRIVATE ${target}_resources)
endfunction()

# The programs (executables but the owners of the tests' headers) made in
# <dir> and its sub-folders, in `out`.
function(_vdx_programs_under dir out)
    set(_programs)
    set(_dirs "${dir}")
    while(_dirs)
        list(POP_FRONT _dirs _d)
        get_property(_sub DIRECTORY "${_d}" PROPERTY SUBDIRECTORIES)
        list(APPEND _dirs ${_sub})
        get_property(_targets DIRECTORY "${_d}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(_t IN LISTS _targets)
            get_target_property(_type ${_t} TYPE)
            if(_type STREQUAL "EXECUTABLE" AND NOT _t MATCHES "^vdx_(solver_)?test_pch$")
                list(APPEND _programs ${_t})
            endif()
        endforeach()
    endwhile()
    set(${out} ${_programs} PARENT_SCOPE)
endfunction()

# vdx_light_test_programs(<dir>): every program under <dir> (test programs,
# Qt Quick Test runners, the children the tests start) is compiled as test
# code, not as product code. Called once at the end of tests/.
function(vdx_light_test_programs dir)
    _vdx_programs_under("${dir}" _programs)
    foreach(_t IN LISTS _programs)
        _vdx_test_code_options(${_t})
    endforeach()
endfunction()

# vdx_add_test(<name> SOURCES ... [LIBS ...] [ENV ...] [LABELS ...] [TIMEOUT s])
# One Qt Test executable registered with CTest. Each test gets its own HOME and
# XDG folders inside the build tree, so no test ever touches a real user's data.
# vdx_add_test(<name> SOURCES ... [LIBS ...] [ENV ...] [LABELS ...] [TIMEOUT s]
#              [SPLIT <function> ...] [WINDOW <function> ...])
# SPLIT runs each named test function as a CTest case of its own
# (<name>_<function>, in its own home) and the remaining functions as <name>,
# so a long test spreads over the cores instead of being the suite's tail.
# WINDOW does the same for functions that need a real window drawn with
# OpenGL: their cases run under Xvfb with Mesa, and are left out where there
# is no xvfb-run.
function(vdx_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS;SPLIT;WINDOW" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/bin")
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    vdx_target_defaults(${name})
    if("VDX_Common" IN_LIST T_LIBS OR "VDX_Shared" IN_LIST T_LIBS)
        _vdx_use_test_pch(${name} library)
    elseif("halvex_core" IN_LIST T_LIBS OR "vdx_halvexlink" IN_LIST T_LIBS)
        _vdx_use_test_pch(${name} solver)
    endif()
    target_compile_definitions(${name} PRIVATE
        VDX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
        VDX_BIN_DIR="${VDX_BIN_DIR}")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    # Sanitized code runs several times slower; the limit is there to stop a
    # hang, so it grows with it.
    if(VDX_SANITIZE)
        math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
    endif()
    set(_apart ${T_SPLIT} ${T_WINDOW})
    _vdx_add_test_case(${name} ${name} "${_apart}" OFF)
    foreach(_function IN LISTS T_SPLIT)
        _vdx_add_test_case(${name}_${_function} ${name} "" OFF ${_function})
    endforeach()
    if(T_WINDOW)
        find_program(VDX_XVFB_RUN xvfb-run)
    endif()
    foreach(_function IN LISTS T_WINDOW)
        if(VDX_XVFB_RUN)
            _vdx_add_test_case(${name}_${_function} ${name} "" ON ${_function})
        endif()
    endforeach()
endfunction()

function(_vdx_add_test_case test target skip window)
    if(skip)
        # Qt Test runs the functions it is given: the rest are listed by the
        # test itself at run time, so a new function is never left out.
        add_test(NAME ${test} COMMAND ${CMAKE_COMMAND}
            -DTEST=$<TARGET_FILE:${target}> "-DSKIP=${skip}"
            -P "${VDX_CMAKE_DIR}/VdxRunRest.cmake")
    elseif(window)
        add_test(NAME ${test} COMMAND "${VDX_XVFB_RUN}" -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${target}> ${ARGN})
    else()
        add_test(NAME ${test} COMMAND ${target} ${ARGN})
    endif()
    if(window)
        set(_platform "QT_QPA_PLATFORM=xcb;${VDX_TEST_GL_ENV}")
    else()
        set(_platform "QT_QPA_PLATFORM=offscreen")
    endif()
    set(_home "${CMAKE_BINARY_DIR}/tests/home/${test}")
    file(MAKE_DIRECTORY "${_home}")
    set_tests_properties(${test} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "HOME=${_home};XDG_DATA_HOME=${_home}/.local/share;XDG_CONFIG_HOME=${_home}/.config;XDG_CACHE_HOME=${_home}/.cache;XDG_RUNTIME_DIR=${_home}/runtime;${_platform};${T_ENV}")
    if(T_LABELS)
        set_tests_properties(${test} PROPERTIES LABELS "${T_LABELS}")
    endif()
    file(MAKE_DIRECTORY "${_home}/runtime")
    file(CHMOD "${_home}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# vdx_add_test_helper(<name> SOURCES ... [LIBS ...]): test helpers (fakes,
# phantoms, fixtures with code of their own) as a static library of the
# calling folder, which is its include folder. Tests and benchmarks link it
# instead of listing its sources, so each helper is compiled (and its classes
# moc'ed) once, not once per test.
function(vdx_add_test_helper name)
    cmake_parse_arguments(H "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${H_SOURCES})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${H_LIBS})
    # A helper of headers only has no source but its moc output. Helpers
    # with classes of their own turn AUTOMOC on; for the others its run would
    # only look for them.
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX AUTOMOC OFF)
    vdx_target_defaults(${name})
endfunction()

# vdx_add_benchmark(<name> SOURCES ... [LIBS ...] [SMOKE_ARGS ...] [SMOKE_ENV ...] [SMOKE_LAUNCHER ...])
# Built with the rest of the build (`make bench` builds only them). The test
# "<name>_smoke" runs it once with VDX_BENCH_SMOKE=1 in its environment (the
# benchmark then takes a tiny input) and SMOKE_ARGS on its command line (a
# Google benchmark gets --benchmark_min_time=0 unless SMOKE_ARGS is given), so
# none of them rots while nobody runs it. SMOKE_LAUNCHER runs it through
# another program (a benchmark that draws with OpenGL: xvfb-run).
function(vdx_add_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS;SMOKE_ARGS;SMOKE_ENV;SMOKE_LAUNCHER" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench/bin")
    target_link_libraries(${name} PRIVATE ${B_LIBS})
    vdx_target_defaults(${name})
    vdx_add_tool(${name})
    if(NOT B_SMOKE_ARGS AND "benchmark::benchmark" IN_LIST B_LIBS)
        set(B_SMOKE_ARGS --benchmark_min_time=0)
    endif()
    set(_home "${CMAKE_BINARY_DIR}/tests/home/${name}")
    file(MAKE_DIRECTORY "${_home}/runtime")
    file(CHMOD "${_home}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    add_test(NAME ${name}_smoke COMMAND ${B_SMOKE_LAUNCHER} $<TARGET_FILE:${name}> ${B_SMOKE_ARGS})
    set_tests_properties(${name}_smoke PROPERTIES
        TIMEOUT 300
        LABELS "bench"
        ENVIRONMENT "VDX_BENCH_SMOKE=1;HOME=${_home};XDG_DATA_HOME=${_home}/.local/share;XDG_CONFIG_HOME=${_home}/.config;XDG_CACHE_HOME=${_home}/.cache;XDG_RUNTIME_DIR=${_home}/runtime;QT_QPA_PLATFORM=offscreen;${B_SMOKE_ENV}")
endfunction()

# vdx_add_tool(<target>): a program that no test runs (benchmarks, generators
# of committed tables): built with the rest, so that it keeps building, and
# by `make bench`.
function(vdx_add_tool target)
    if(TARGET benchmarks)
        add_dependencies(benchmarks ${target})
    endif()
endfunction()

# vdx_add_fuzz_target(<name> PROJECT <folder> EXECUTABLE <file> OUT <var> [ARGS ...])
# A libFuzzer target built by the build, in a project of its own (PROJECT,
# configured with ARGS) compiled by clang, so that the main build keeps its own
# compiler; its fuzz test only runs it. OUT receives the program's path.
# Nothing is added without clang++.
function(vdx_add_fuzz_target name)
    cmake_parse_arguments(F "" "PROJECT;EXECUTABLE;OUT" "ARGS" ${ARGN})
    find_program(VDX_CLANGXX clang++)
    set(${F_OUT} "" PARENT_SCOPE)
    if(NOT VDX_CLANGXX)
        return()
    endif()
    include(ExternalProject)
    set(_bin "${CMAKE_BINARY_DIR}/fuzz/${name}")
    set(_launcher)
    if(CCACHE_PROGRAM)
        set(_launcher "-DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM}")
    endif()
    ExternalProject_Add(${name}
        SOURCE_DIR "${F_PROJECT}"
        BINARY_DIR "${_bin}"
        PREFIX "${CMAKE_BINARY_DIR}/fuzz/${name}-steps"
        CMAKE_GENERATOR Ninja
        CMAKE_ARGS "-DCMAKE_CXX_COMPILER=${VDX_CLANGXX}" -DCMAKE_BUILD_TYPE=Release ${_launcher} ${F_ARGS}
        INSTALL_COMMAND ""
        # Its own build knows what changed; it is asked each time.
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS "${_bin}/${F_EXECUTABLE}")
    set(${F_OUT} "${_bin}/${F_EXECUTABLE}" PARENT_SCOPE)
endfunction()

# Adds every immediate sub-folder of `dir` that has a CMakeLists.txt, so that a
# new test or benchmark folder needs no edit of a shared list.
function(vdx_add_subfolders dir)
    file(GLOB _lists RELATIVE "${dir}" CONFIGURE_DEPENDS "${dir}/*/CMakeLists.txt")
    list(SORT _lists)
    foreach(_l IN LISTS _lists)
        get_filename_component(_d "${_l}" DIRECTORY)
        add_subdirectory("${dir}/${_d}")
    endforeach()
endfunction()

# The tests that keep pace with a clock of the world (clips played, simulated
# probes and grabbers delivering frames, programs killed and started again)
# take this lock: CTest never runs two of them at once, so that each has the
# processors the others would take.
set(VDX_REALTIME_LOCK vdx_realtime)

# vdx_realtime_tests(<test> ...): the tests take the real-time lock. As they
# run one after the other, they are started first (a high cost), so that their
# chain runs beside the rest of the suite instead of after it.
function(vdx_realtime_tests)
    set_property(TEST ${ARGN} APPEND PROPERTY RESOURCE_LOCK ${VDX_REALTIME_LOCK})
    foreach(_test IN LISTS ARGN)
        get_test_property(${_test} COST _cost)
        if(NOT _cost)
            set_tests_properties(${_test} PROPERTIES COST 500)
        endif()
    endforeach()
endfunction()

# What a QML warning or error looks like in a test's output, from the
# program's start to its shut-down: a line of Qt Test's log (QWARN,
# QCRITICAL), of the program's own log (W->, C->) or of Qt's default output
# that names a line of a QML or script file, and a warning or error a
# screen writes to its console ("qml: ", "js: "). Qt Test's log only holds
# what no test expects: a warning a test asks for with ignoreMessage is not
# written.
set(VDX_QML_WARNING_PATTERNS
    "(QWARN|QCRITICAL|W->|C->)[^\n]*\\.(qml|js|mjs):[0-9]+"
    "(^|\n)(qrc|file):[^\n]*\\.(qml|js|mjs):[0-9]+"
    "(QWARN|QCRITICAL) *: [^\n]*\\(\\) (qml|js): ")

# vdx_fail_on_qml_warnings(<test> ...): the tests fail on any QML warning or
# error in their output, also one logged while the program shuts down, after
# the last test function.
function(vdx_fail_on_qml_warnings)
    set_property(TEST ${ARGN} APPEND PROPERTY FAIL_REGULAR_EXPRESSION ${VDX_QML_WARNING_PATTERNS})
endfunction()

# vdx_add_qml_suites(RUNNER <target> PREFIX <name> [XVFB <regex>] [SCREEN <WxHxD>]
#                    [TIMEOUT s] [DIR folder] [REALTIME <regex>] [STRICT <regex>] [ENV ...])
# One CTest entry <PREFIX>_<stem> per tst_*.qml file of the calling folder, all
# run by the Qt Quick Test program RUNNER in a home of their own. Suites whose
# stem matches XVFB draw in a real window under Xvfb (left out without
# xvfb-run); the others run offscreen. Suites whose stem matches REALTIME take
# the real-time lock; those whose stem matches STRICT fail on any QML warning
# (vdx_fail_on_qml_warnings). DIR names the suites' folder when it is not the
# current source folder.
function(vdx_add_qml_suites)
    cmake_parse_arguments(Q "" "RUNNER;PREFIX;XVFB;SCREEN;TIMEOUT;DIR;REALTIME;STRICT" "ENV" ${ARGN})
    if(NOT Q_DIR)
        set(Q_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    if(NOT Q_SCREEN)
        set(Q_SCREEN "1280x1024x24")
    endif()
    # A hang guard, as the Qt Test programs' 300 s: on a busy machine the
    # archive's suite ran past 180 s while still passing case after case.
    if(NOT Q_TIMEOUT)
        set(Q_TIMEOUT 300)
    endif()
    find_program(VDX_XVFB_RUN xvfb-run)
    file(GLOB _suites RELATIVE "${Q_DIR}" CONFIGURE_DEPENDS "${Q_DIR}/tst_*.qml")
    list(SORT _suites)
    foreach(_suite IN LISTS _suites)
        get_filename_component(_stem "${_suite}" NAME_WE)
        set(_name "${Q_PREFIX}_${_stem}")
        set(_home "${CMAKE_BINARY_DIR}/tests/home/${_name}")
        file(MAKE_DIRECTORY "${_home}/runtime")
        file(CHMOD "${_home}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
        set(_cmd $<TARGET_FILE:${Q_RUNNER}> -input "${Q_DIR}/${_suite}")
        set(_platform "QT_QPA_PLATFORM=offscreen")
        if(Q_XVFB AND _stem MATCHES "${Q_XVFB}")
            if(NOT VDX_XVFB_RUN)
                continue()
            endif()
            set(_cmd "${VDX_XVFB_RUN}" -a -s "-screen 0 ${Q_SCREEN}" ${_cmd})
            set(_platform "QT_QPA_PLATFORM=xcb")
        endif()
        add_test(NAME ${_name} COMMAND ${_cmd})
        set_tests_properties(${_name} PROPERTIES
            TIMEOUT ${Q_TIMEOUT}
            LABELS "qml"
            ENVIRONMENT "HOME=${_home};XDG_DATA_HOME=${_home}/.local/share;XDG_CONFIG_HOME=${_home}/.config;XDG_CACHE_HOME=${_home}/.cache;XDG_RUNTIME_DIR=${_home}/runtime;${_platform};${VDX_TEST_GL_ENV};${Q_ENV}")
        if(Q_REALTIME AND _stem MATCHES "${Q_REALTIME}")
            vdx_realtime_tests(${_name})
        endif()
        if(Q_STRICT AND _stem MATCHES "${Q_STRICT}")
            vdx_fail_on_qml_warnings(${_name})
        endif()
    endforeach()
endfunction()

# vdx_unity_by_folder(<target> SIZE <n> [APART <source> ...]): the target's
# sources are compiled in groups of up to <n> files of one folder, one
# translation unit each, so that the headers they share are parsed once a
# group instead of once a file (most of each file's compile was parsing).
# Sources that open a namespace for the rest of the file (`using namespace`
# at file scope) are grouped only with sources that open the same ones, so
# that no file sees names it did not ask for. APART names sources (relative
# to the target's folder) that are compiled alone: file-local helpers of the
# same name as one of another file in their folder, which would clash or,
# worse, overload each other in one translation unit. A new file-local
# helper that takes a name already used by another file of its folder goes
# on that list, or gets a name of its own. VDX_NO_PCH builds compile every
# file alone, as they are there to show a file that does not include what it
# uses.
function(vdx_unity_by_folder target)
    cmake_parse_arguments(U "" "SIZE" "APART" ${ARGN})
    if(VDX_NO_PCH)
        return()
    endif()
    get_target_property(_dir ${target} SOURCE_DIR)
    get_target_property(_sources ${target} SOURCES)
    set(_apart)
    foreach(_a IN LISTS U_APART)
        get_filename_component(_a "${_a}" ABSOLUTE BASE_DIR "${_dir}")
        if(NOT EXISTS "${_a}")
            message(FATAL_ERROR "vdx_unity_by_folder(${target}): ${_a} does not exist")
        endif()
        list(APPEND _apart "${_a}")
    endforeach()
    foreach(_src IN LISTS _sources)
        get_filename_component(_abs "${_src}" ABSOLUTE BASE_DIR "${_dir}")
        if(NOT _abs MATCHES "\\.cpp$" OR _abs IN_LIST _apart)
            continue()
        endif()
        file(RELATIVE_PATH _rel "${_dir}" "${_abs}")
        if(_rel MATCHES "^\\.\\./")
            continue()
        endif()
        get_filename_component(_folder "${_rel}" DIRECTORY)
        file(STRINGS "${_abs}" _opens REGEX "^using namespace ")
        string(MD5 _opensKey "${_opens}")
        string(SUBSTRING "${_opensKey}" 0 8 _opensKey)
        string(MAKE_C_IDENTIFIER "${_folder}_${_opensKey}" _key)
        if(NOT DEFINED _count_${_key})
            set(_count_${_key} 0)
        endif()
        math(EXPR _group "${_count_${_key}} / ${U_SIZE}")
        set_property(SOURCE "${_abs}" TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP "${_key}_${_group}")
        math(EXPR _count_${_key} "${_count_${_key}} + 1")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # GCC takes a source included into a group for a header, and warns of
    # its types that hold file-local ones, as it would of a header's; in a
    # source they are right. The headers themselves are still checked
    # wherever they are compiled alone (the tests include them all).
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# QML modules are compiled to byte code only. The C++ the compiler would also
# emit for typed bindings took a sixth of a clean build's compile time (seconds
# per screen file) for bindings that run as fast from byte code.
function(vdx_qml_bytecode_only target)
    set_property(TARGET ${target} APPEND PROPERTY QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
    _vdx_qml_group_cache_sources(${target})
endfunction()

# Each QML file's byte code is a C++ source of its own, and nearly all of its
# compile time (2-3 s) goes to parsing Qt's private QML header for a few lines
# of data. Compiled in groups of about 40 (one translation unit each; every
# file's symbols live in a namespace named after the file), the header is
# parsed once per group.
function(_vdx_qml_group_cache_sources target)
    get_target_property(_sources ${target} SOURCES)
    set(_n 0)
    foreach(_src IN LISTS _sources)
        if(_src MATCHES "/\\.rcc/qmlcache/${target}_.+_(qml|js|mjs)\\.cpp$")
            math(EXPR _group "${_n} / 40")
            set_property(SOURCE "${_src}" PROPERTY UNITY_GROUP "qmlcache${_group}")
            math(EXPR _n "${_n} + 1")
        endif()
    endforeach()
    if(_n GREATER 0)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    endif()
endfunction()

# vdx_add_plugin(<name> DOCUMENTS <folder> [DOCUMENTS_RESOURCES ...]
#                [DOCUMENTS_MOC_OPTIONS ...] [OBJECT_RESOURCES ...]
#                [MODULE_RESOURCES ...])
# An analysis plug-in from its src/ folder, as four libraries:
#   <name>Algo       src/algo, the measurement core (static), which its tests
#                    and benchmarks link alone;
#   <name><Folder>   src/<folder>, the documents (static), named after the
#                    folder (documents → Documents);
#   <name>Objects    the rest of src/ (an object library), which the tests link
#                    so that they drive the very objects the module holds;
#   <name>           the module vendrix loads from its own folder, without the
#                    "lib" prefix, to match the host's plug-in file filter.
# Resources go with the documents, the objects or the module only.
function(vdx_add_plugin name)
    cmake_parse_arguments(P "" "DOCUMENTS"
        "DOCUMENTS_RESOURCES;DOCUMENTS_MOC_OPTIONS;OBJECT_RESOURCES;MODULE_RESOURCES" ${ARGN})
    if(NOT P_DOCUMENTS)
        message(FATAL_ERROR "vdx_add_plugin(${name}): DOCUMENTS names the documents' folder under src/")
    endif()
    set(_src "${CMAKE_CURRENT_SOURCE_DIR}/src")
    string(SUBSTRING "${P_DOCUMENTS}" 0 1 _first)
    string(SUBSTRING "${P_DOCUMENTS}" 1 -1 _rest)
    string(TOUPPER "${_first}" _first)
    set(_algo ${name}Algo)
    set(_documents ${name}${_first}${_rest})

    file(GLOB _algoSources CONFIGURE_DEPENDS "${_src}/algo/*.cpp" "${_src}/algo/*.h")
    add_library(${_algo} STATIC ${_algoSources})
    target_include_directories(${_algo} PUBLIC "${_src}/algo")
    target_link_libraries(${_algo} PUBLIC VDX_Common VDX_Shared)
    vdx_target_defaults(${_algo})

    file(GLOB _documentSources CONFIGURE_DEPENDS "${_src}/${P_DOCUMENTS}/*.cpp" "${_src}/${P_DOCUMENTS}/*.h")
    add_library(${_documents} STATIC ${_documentSources} ${P_DOCUMENTS_RESOURCES})
    set_target_properties(${_documents} PROPERTIES AUTORCC ON)
    if(P_DOCUMENTS_MOC_OPTIONS)
        set_target_properties(${_documents} PROPERTIES AUTOMOC_MOC_OPTIONS "${P_DOCUMENTS_MOC_OPTIONS}")
    endif()
    target_include_directories(${_documents} PUBLIC "${_src}/${P_DOCUMENTS}")
    target_link_libraries(${_documents} PUBLIC VDX_Common VDX_Shared)
    vdx_target_defaults(${_documents})

    file(GLOB_RECURSE _objectSources CONFIGURE_DEPENDS "${_src}/*.cpp" "${_src}/*.h")
    list(FILTER _objectSources EXCLUDE REGEX "/src/(algo|${P_DOCUMENTS})/")
    add_library(${name}Objects OBJECT ${_objectSources} ${P_OBJECT_RESOURCES})
    set_target_properties(${name}Objects PROPERTIES AUTORCC ON)
    target_include_directories(${name}Objects PUBLIC "${_src}")
    target_link_libraries(${name}Objects PUBLIC VDX_Common VDX_Shared ${_algo} ${_documents})
    vdx_target_defaults(${name}Objects)

    # Most of a plug-in source's compile is parsing the Qt headers every file
    # shares. The header VDX_Shared precompiles serves both plug-ins, whose
    # libraries are compiled with its very definitions (they link what it
    # links); one the compiler refused would stop the build (-Winvalid-pch is
    # an error here) rather than cost its time unnoticed.
    if(NOT VDX_NO_PCH)
        foreach(_t ${_algo} ${_documents} ${name}Objects)
            target_precompile_headers(${_t} REUSE_FROM VDX_Shared)
            target_compile_options(${_t} PRIVATE -Winvalid-pch)
        endforeach()
    endif()

    add_library(${name} MODULE ${P_MODULE_RESOURCES})
    set_target_properties(${name} PROPERTIES PREFIX "" AUTORCC ON)
    target_link_libraries(${name} PRIVATE ${name}Objects)
    vdx_target_defaults(${name})
endfunction()
