# Build defaults shared by every deliverable: language level, warnings, ccache,
# output folders and the helpers that keep each CMakeLists.txt short.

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

# Headers nearly every Qt translation unit includes; precompiled once per target.
set(VDX_PCH_HEADERS
    <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
    <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QDebug> <QtCore/QDateTime>
    <QtCore/QFile> <QtCore/QDir> <QtCore/QDataStream>)

function(vdx_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    target_compile_definitions(${target} PRIVATE
        VDX_SOFTWARE_VERSION="${VDX_SOFTWARE_VERSION}")
    # A precompiled header is 135 MB and pays only where many sources share it:
    # libraries and plug-ins get one, single-source tests and tools do not.
    get_target_property(_type ${target} TYPE)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY" AND NOT _type STREQUAL "EXECUTABLE" AND NOT VDX_NO_PCH)
        target_precompile_headers(${target} PRIVATE ${VDX_PCH_HEADERS})
    endif()
endfunction()

# vdx_add_test(<name> SOURCES ... [LIBS ...] [ENV ...] [LABELS ...] [TIMEOUT s])
# One Qt Test executable registered with CTest. Each test gets its own HOME and
# XDG folders inside the build tree, so no test ever touches a real user's data.
function(vdx_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/bin")
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    vdx_target_defaults(${name})
    target_compile_definitions(${name} PRIVATE
        VDX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
        VDX_BIN_DIR="${VDX_BIN_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set(_home "${CMAKE_BINARY_DIR}/tests/home/${name}")
    file(MAKE_DIRECTORY "${_home}")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "HOME=${_home};XDG_DATA_HOME=${_home}/.local/share;XDG_CONFIG_HOME=${_home}/.config;XDG_CACHE_HOME=${_home}/.cache;XDG_RUNTIME_DIR=${_home}/runtime;QT_QPA_PLATFORM=offscreen;${T_ENV}")
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
    file(MAKE_DIRECTORY "${_home}/runtime")
    file(CHMOD "${_home}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# vdx_add_benchmark(<name> SOURCES ... [LIBS ...]): built with everything, never run by CI.
function(vdx_add_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench/bin")
    target_link_libraries(${name} PRIVATE ${B_LIBS})
    vdx_target_defaults(${name})
    if(TARGET benchmarks)
        add_dependencies(benchmarks ${name})
    endif()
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
