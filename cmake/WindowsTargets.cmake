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
# The DLL is named exactly <target>.dll; WINAPI exports lose their @N decoration
# (--kill-at) while the import library still resolves the decorated calls.
function(setup_add_dll target description)
  cmake_parse_arguments(ARG "" "DEF" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES} ${ARG_DEF})
  set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "" OUTPUT_NAME ${target})
  target_link_options(${target} PRIVATE -Wl,--kill-at -Wl,--enable-stdcall-fixup)
  target_link_libraries(${target} PRIVATE setup_platform)
  setup_add_version_resource(${target} "${description}" ${target}.dll)
endfunction()
