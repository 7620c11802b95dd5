# The QML modules of the suite's C++ types and of the plug-ins' screens.

# Every module of the suite lands under one folder, which the hosts and the
# tests add to their import paths.
set(VDX_QML_IMPORT_DIR "${VDX_BIN_DIR}/qml" CACHE INTERNAL "Import path of the suite's QML modules")

# vdx_add_qml_types(<library> URI <uri> HEADERS <header> ... [FOR_TOOLS] [DEPENDS <target> ...]
#                   [QML_DEPENDS <uri> ...])
#
# Module <uri> 1.0 of the QML types of <library>: the classes of HEADERS
# marked QML_ELEMENT, QML_NAMED_ELEMENT or QML_ANONYMOUS, described together
# with the classes of HEADERS they derive from or hand out. One library holds
# the types of several modules, and Qt ties a module to the whole of its
# backing target; so each module is read from its own headers by a target of
# its own (<library><uri>Types) that is never compiled: only moc and
# qmltyperegistrar run over it.
#
# The module's type information and qmldir land in <bin>/qml/<uri>, where
# qmllint and the other tools find them beside the component modules, and
# its registration is compiled into <library>, which calls
# qml_register_types_<uri>() (see VDX_Common/core/qmlmodules.h).
#
# FOR_TOOLS: the types are registered at run time by <library>'s own code into
# a module that another library owns (the plug-ins' documents in `Velan`), so
# only the type information is made, under <build>/qmltypes/<library>/<uri>;
# the lint reads it as part of the module (tests/lint).
#
# DEPENDS: libraries whose classes those of HEADERS derive from or hand out,
# read for their meta-type information (each has its own, see
# qt_extract_metatypes), so that the tools know those classes too.
#
# QML_DEPENDS: the modules that declare the classes those of HEADERS hand out
# (a plug-in object's study, `Velan`), named in the qmldir as its
# dependencies, where the tools look such classes up.
function(vdx_add_qml_types library)
    cmake_parse_arguments(T "FOR_TOOLS" "URI" "HEADERS;DEPENDS;QML_DEPENDS" ${ARGN})
    if(NOT T_URI OR NOT T_HEADERS)
        message(FATAL_ERROR "vdx_add_qml_types(${library}): URI and HEADERS are required")
    endif()
    set(_types ${library}${T_URI}Types)
    set(_headers)
    set(_folders)
    foreach(_h IN LISTS T_HEADERS)
        get_filename_component(_abs "${_h}" ABSOLUTE)
        get_filename_component(_dir "${_abs}" DIRECTORY)
        list(APPEND _headers "${_abs}")
        list(APPEND _folders "${_dir}")
    endforeach()
    list(REMOVE_DUPLICATES _folders)

    add_library(${_types} STATIC EXCLUDE_FROM_ALL ${_headers})
    # moc reads the headers as the library's own moc does; nothing is built
    # before it, the library included.
    get_target_property(_mocOptions ${library} AUTOMOC_MOC_OPTIONS)
    get_target_property(_moc ${library} AUTOMOC_EXECUTABLE)
    set_target_properties(${_types} PROPERTIES AUTOMOC ON AUTOGEN_ORIGIN_DEPENDS OFF)
    if(_mocOptions)
        set_target_properties(${_types} PROPERTIES AUTOMOC_MOC_OPTIONS "${_mocOptions}")
    endif()
    if(_moc)
        set_target_properties(${_types} PROPERTIES AUTOMOC_EXECUTABLE "${_moc}")
    endif()
    target_include_directories(${_types} PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${_types} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
    # Qt's own type information, for the Qt classes ours derive from, and for
    # a part of a module that another library owns, that library's part (the
    # documents derive from its classes).
    target_link_libraries(${_types} PRIVATE Qt6::Qml Qt6::Quick Qt6::Multimedia ${T_DEPENDS})
    get_property(_owner GLOBAL PROPERTY VDX_QML_TYPES_OWNER_${T_URI})
    if(T_FOR_TOOLS)
        if(NOT _owner)
            message(FATAL_ERROR "vdx_add_qml_types(${library}): module ${T_URI} has no owner yet")
        endif()
        target_link_libraries(${_types} PRIVATE ${_owner})
    else()
        if(_owner)
            message(FATAL_ERROR "vdx_add_qml_types(${library}): module ${T_URI} is already ${_owner}'s")
        endif()
        set_property(GLOBAL PROPERTY VDX_QML_TYPES_OWNER_${T_URI} ${_types})
    endif()

    if(T_FOR_TOOLS)
        set(_out "${CMAKE_BINARY_DIR}/qmltypes/${library}/${T_URI}")
    else()
        set(_out "${VDX_QML_IMPORT_DIR}/${T_URI}")
    endif()
    qt_add_qml_module(${_types}
        URI ${T_URI}
        VERSION 1.0
        NO_PLUGIN
        RESOURCE_PREFIX /qmltypes/${library}
        OUTPUT_DIRECTORY "${_out}"
        TYPEINFO ${library}.qmltypes
        DEPENDENCIES QtQuick ${T_QML_DEPENDS}
        OUTPUT_TARGETS _outputs)
    # The qmldir's resource, made for the module's backing target, would
    # be built for nothing.
    if(_outputs)
        set_target_properties(${_outputs} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()

    string(TOLOWER "${_types}" _lower)
    set(_registration "${CMAKE_CURRENT_BINARY_DIR}/${_lower}_qmltyperegistrations.cpp")
    set_property(GLOBAL APPEND PROPERTY VDX_QML_TYPES_TARGETS ${_types}_qmltyperegistration)
    set_property(GLOBAL APPEND PROPERTY VDX_QML_TYPES_${T_URI} "${_out}/${library}.qmltypes")
    set_property(GLOBAL APPEND PROPERTY VDX_QML_TYPES_URIS ${T_URI})
    if(NOT T_FOR_TOOLS)
        # The registration names the headers without their folders.
        target_sources(${library} PRIVATE "${_registration}")
        set_source_files_properties("${_registration}" PROPERTIES
            INCLUDE_DIRECTORIES "${_folders}"
            SKIP_AUTOGEN ON
            SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

# vdx_add_plugin_screens(<plugin> [RESOURCES <file> ...] [SINGLETONS <header> ...] [TYPES <header> ...])
#
# The screens of an analysis plug-in, every .qml and .js file of its qml/
# folder, as the QML module <plugin> 1.0 in the static library
# <plugin>Screens, compiled ahead of time like the library's components. They
# lie in the resources at ":/<plugin>/qml/", the URLs the plug-in hands out,
# and RESOURCES (paths relative to the plug-in's folder) at
# ":/<plugin>/<path>". The plug-in and the tests of its screens link the
# library.
#
# SINGLETONS (paths relative to the plug-in's folder): the module's C++ part,
# headers declaring its singletons (the plug-in object, QML_FOREIGN), compiled
# into the plug-in's objects (<plugin>Objects); TYPES: the headers of the
# classes they are and hand out (the study and its files they hand out are
# the library's, of module Velan). The type information of both lies in
# <bin>/qml/<plugin>, where the tools find it; the registration,
# qml_register_types_<plugin>(), is compiled into the plug-in's objects, which
# run it, so that a test of the screens alone registers stand-ins under the
# same names instead.
function(vdx_add_plugin_screens plugin)
    cmake_parse_arguments(S "" "" "RESOURCES;SINGLETONS;TYPES" ${ARGN})
    set(_screens ${plugin}Screens)
    file(GLOB _files RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/qml/*.qml" "${CMAKE_CURRENT_SOURCE_DIR}/qml/*.js")
    list(SORT _files)
    add_library(${_screens} STATIC)
    # The library holds no C++ types: those of the module (SINGLETONS) are
    # registered by the plug-in's objects, see below.
    qt_add_qml_module(${_screens}
        URI ${plugin}
        VERSION 1.0
        NO_PLUGIN
        NO_GENERATE_QMLTYPES
        RESOURCE_PREFIX /
        OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/screens/${plugin}"
        IMPORT_PATH "${VDX_QML_IMPORT_DIR}"
        QML_FILES ${_files}
        RESOURCES ${S_RESOURCES})
    target_link_libraries(${_screens} PRIVATE Qt6::Quick)
    vdx_qml_bytecode_only(${_screens})
    vdx_lint_qml_folder("${CMAKE_CURRENT_SOURCE_DIR}/qml")
    if(S_SINGLETONS)
        target_sources(${plugin}Objects PRIVATE ${S_SINGLETONS})
        vdx_add_qml_types(${plugin}Objects URI ${plugin} HEADERS ${S_SINGLETONS} ${S_TYPES} DEPENDS VDX_Common
            QML_DEPENDS Velan)
    endif()
endfunction()

# vdx_lint_qml_folder(<folder>): the QML files of <folder> are a module's
# sources, which the lint reads (tests/lint).
function(vdx_lint_qml_folder folder)
    set_property(GLOBAL APPEND PROPERTY VDX_QML_LINT_FOLDERS "${folder}")
endfunction()
