# Helpers for the shipped Windows files: a version resource for each, and the
# toolkit's DLLs with their C ABI exported by undecorated names.
set(SETUP_VERSION 1.0.0.0)
string(REPLACE "." "," SETUP_VERSION_COMMAS ${SETUP_VERSION})

# setup_add_version_resource(target "description" file-name)
function(setup_add_version_resource target description file_name)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(SETUP_FILE_TYPE VFT_DLL)
  else()
    set(SETUP_FILE_TYPE VFT_APP)
  endif()
  set(SETUP_FILE_DESCRIPTION ${description})
  set(SETUP_FILE_NAME ${file_name})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

# setup_add_dll(target "description" DEF file.def SOURCES ...)
# The DLL is named exactly <target>.dll and exports its WINAPI calls by their
# undecorated names. The .def file lists each export with its i686 stdcall
# decoration (FOpenInf@12: the bytes of its arguments), because callers
# compiled for i686 refer to the decorated symbols: on i686 the DLL is linked
# with --kill-at (undecorated export names) and the import library is made
# again by dlltool -k, whose symbols keep the decoration while importing the
# undecorated name. On x86_64 there is no decoration; a copy of the .def
# without it is used.
function(setup_add_dll target description)
  cmake_parse_arguments(ARG "" "DEF" "SOURCES" ${ARGN})
  get_filename_component(def ${ARG_DEF} ABSOLUTE)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    file(READ ${def} def_text)
    string(REGEX REPLACE "@[0-9]+" "" def_text "${def_text}")
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    file(CONFIGURE OUTPUT ${def} CONTENT "${def_text}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_DEF})
  endif()
  add_library(${target} SHARED ${ARG_SOURCES} ${def})
  set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "" OUTPUT_NAME ${target})
  target_link_options(${target} PRIVATE -Wl,--kill-at)
  if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
    # An undecorated name in the .def is an error here rather than an import
    # library that callers cannot link against.
    target_link_options(${target} PRIVATE -Wl,--disable-stdcall-fixup)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_DLLTOOL} -k -d ${def} -D ${target}.dll -l $<TARGET_LINKER_FILE:${target}>
      VERBATIM)
  endif()
  target_link_libraries(${target} PRIVATE setup_platform)
  setup_add_version_resource(${target} "${description}" ${target}.dll)
endfunction()
