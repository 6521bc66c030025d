# Helpers for the shipped Windows files: a version resource for each, the
# programs' manifests, and the toolkit's DLLs with their C ABI exported by
# undecorated names. The version is the product's one (cmake/Version.cmake).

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

# setup_add_manifest(target manifest.in rc): the application manifest of
# target, made from manifest.in with the product's version in its assembly
# identity (version="@SETUP_VERSION_FULL@") and written to the build folder
# under its name without .in, where the resource script rc names it.
# Configuring stops when the identity says another version.
function(setup_add_manifest target template rc)
  get_filename_component(template ${template} ABSOLUTE)
  get_filename_component(name ${template} NAME)
  string(REGEX REPLACE "\\.in$" "" name ${name})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_manifest)
  set(manifest ${dir}/${name})
  configure_file(${template} ${manifest} @ONLY)
  # The program's own identity comes first; the dependencies' follow it.
  file(READ ${manifest} text)
  string(REGEX MATCH "<assemblyIdentity[^>]*>" identity "${text}")
  string(REGEX MATCH "[ \t\r\n]version=\"([^\"]*)\"" version_attribute "${identity}")
  if(NOT CMAKE_MATCH_1 STREQUAL SETUP_VERSION_FULL)
    message(FATAL_ERROR "${template}: the assembly identity says version \"${CMAKE_MATCH_1}\", "
                        "VERSION says ${SETUP_VERSION_FULL}: write version=\"@SETUP_VERSION_FULL@\"")
  endif()
  target_include_directories(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:${dir}>)
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${manifest})
endfunction()

# setup_def_for_this_abi(out def name): the .def to use on this target: def
# itself on i686, a copy without the stdcall decoration (name.def in the
# binary folder) on x86_64.
function(setup_def_for_this_abi out def name)
  get_filename_component(def ${def} ABSOLUTE)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    file(READ ${def} def_text)
    string(REGEX REPLACE "@[0-9]+" "" def_text "${def_text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${name}.def)
    file(CONFIGURE OUTPUT ${def} CONTENT "${def_text}" @ONLY)
  endif()
  set(${out} ${def} PARENT_SCOPE)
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
  setup_def_for_this_abi(def ${ARG_DEF} ${target})
  add_library(${target} SHARED ${ARG_SOURCES} ${def})
  set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "" OUTPUT_NAME ${target})
  set_target_properties(${target} PROPERTIES SETUP_EXPORTS_DEF ${def})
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

# setup_add_delay_imports(target DLL-TARGETS ... SYSTEM name=file.def ...)
# target imports the named DLLs through delay-import libraries: nothing of
# them is loaded until the first call into one, and then by the delay-load
# hooks (platform/delay_load.cpp, added to the target), which load each from
# its own folder (docs/start-up.md).
# Our own DLLs use the .def they are built from; a system DLL (SYSTEM) uses a
# .def of the calls the target makes, in the same form. The same dlltool
# switches as the import libraries of setup_add_dll: the i686 symbols keep
# their stdcall decoration and import the undecorated names. The libraries
# must come before the system's import libraries on the link line, so that
# they answer the calls: call this before the target links setup_platform.
function(setup_add_delay_imports target)
  cmake_parse_arguments(ARG "" "" "SYSTEM" ${ARGN})
  set(imports)
  foreach(dll ${ARG_UNPARSED_ARGUMENTS})
    # A DLL defined later in the tree: its .def is known when generating.
    list(APPEND imports "${dll}.dll=$<TARGET_PROPERTY:${dll},SETUP_EXPORTS_DEF>")
    add_dependencies(${target} ${dll})
  endforeach()
  foreach(system ${ARG_SYSTEM})
    string(REPLACE "=" ";" pair ${system})
    list(GET pair 0 name)
    list(GET pair 1 def)
    setup_def_for_this_abi(def ${def} ${name})
    list(APPEND imports "${name}=${def}")
  endforeach()
  set(kill_at)
  if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(kill_at -k)
  endif()
  set(libs)
  foreach(import ${imports})
    string(REPLACE "=" ";" pair ${import})
    list(GET pair 0 file)
    list(GET pair 1 def)
    get_filename_component(stem ${file} NAME_WE)
    set(lib ${CMAKE_CURRENT_BINARY_DIR}/delay/${stem}.delay.a)
    # Made in its own folder: dlltool names the library's symbols after the
    # path it is given.
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/delay)
    add_custom_command(OUTPUT ${lib}
      COMMAND ${CMAKE_DLLTOOL} ${kill_at} -d ${def} -D ${file} -y ${stem}.delay.a
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/delay
      DEPENDS ${def} VERBATIM)
    list(APPEND libs ${lib})
  endforeach()
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/platform/delay_load.cpp)
  add_custom_target(${target}_delay_imports DEPENDS ${libs})
  add_dependencies(${target} ${target}_delay_imports)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${libs})
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()

# Hardening of every Windows image: stack protector and fortified C library
# calls (libssp's, linked statically like the rest of the runtime), ASLR, DEP,
# high-entropy ASLR on x86_64 and the full 4 GB address space for the 32-bit
# images on 64-bit Windows.
function(setup_harden_windows_images)
  # The guard and the failure routines are ours (platform/stack_guard.c), in
  # every image; libssp still gives the fortified calls.
  add_library(setup_stack_guard OBJECT ${CMAKE_SOURCE_DIR}/platform/stack_guard.c)
  target_compile_options(setup_stack_guard PRIVATE -fno-stack-protector)
  link_libraries(setup_stack_guard)
  add_compile_options(-fstack-protector-strong -D_FORTIFY_SOURCE=2)
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase -Wl,--nxcompat)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(-Wl,--high-entropy-va)
  else()
    add_link_options(-Wl,--large-address-aware)
  endif()
endfunction()

# ---- Size of the shipped files -------------------------------------------
# The Windows presets build MinSizeRel (-Os). Every function sits in a section
# of its own so that the linker drops what nothing uses, and a build other than
# Debug is stripped of its symbol tables. Objects do not: for PE targets gcc
# names an object's own section .data$NAME whatever its initializer, and the
# linker puts every .data$ section into .data, so with -fdata-sections each
# zero-initialized object (SetupState, a static buffer) is stored in the file
# as zeros instead of taking room in .bss only (15 KB of setup.exe). Without it
# the images are no larger anywhere: the objects that nothing uses are few.
add_compile_options(-ffunction-sections)
# Every program of the product runs on one thread: a function's static needs
# no guard, and the guard would bring the runtime's locking code in.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-threadsafe-statics>)
add_link_options(-Wl,--gc-sections $<$<NOT:$<CONFIG:Debug>>:-s>)

# ---- The same images from the same source ---------------------------------
# No link time in the images (the file header's and the export table's time
# stamps are 0), so that two builds of one commit are byte for byte the same
# and the release's checksums can be made again. Nothing reads the stamp: no
# image has bound imports, and the delay-load descriptors' stamps are 0, so
# the helper never compares them with a loaded DLL's.
add_link_options(-Wl,--no-insert-timestamp)

# setup_add_forwarding_dll(target "description" DEF file.def BODY host
#                          SOURCES ... [LIBRARIES ...])
# The toolkit links the C++ runtime once: the sources of <target> are built
# into <host>.dll, which exports each of <target>'s operations a second time
# as <target>_<name>, and <target>.dll holds no code at all: each of its
# exports, named as in the .def, forwards to that name in <host>.dll. Callers
# link against <target>'s own import library and import from <target>.dll,
# exactly as from a DLL that holds its code; the system's loader follows the
# forwarder. The .def is written as for setup_add_dll.
function(setup_add_forwarding_dll target description)
  cmake_parse_arguments(ARG "" "DEF;BODY" "SOURCES;LIBRARIES" ${ARGN})
  get_filename_component(def ${ARG_DEF} ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  file(STRINGS ${def} def_lines)
  set(forwards "LIBRARY ${target}\nEXPORTS\n")
  set(bodies "EXPORTS\n")
  set(imports "LIBRARY ${target}\nEXPORTS\n")
  foreach(line IN LISTS def_lines)
    string(REGEX REPLACE ";.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^(LIBRARY|EXPORTS)")
      continue()
    endif()
    string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" name "${line}")
    # The stdcall decoration is the i686 one; x86_64 has none.
    set(decoration "")
    if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
      string(REGEX MATCH "@[0-9]+$" decoration "${line}")
    endif()
    string(APPEND forwards "  ${name} = ${ARG_BODY}.${target}_${name}\n")
    string(APPEND bodies "  ${target}_${name}${decoration} = ${name}${decoration}\n")
    string(APPEND imports "  ${name}${decoration}\n")
  endforeach()
  set(forwards_def ${CMAKE_CURRENT_BINARY_DIR}/${target}_forwards.def)
  set(bodies_def ${CMAKE_CURRENT_BINARY_DIR}/${target}_bodies.def)
  set(imports_def ${CMAKE_CURRENT_BINARY_DIR}/${target}_imports.def)
  file(CONFIGURE OUTPUT ${forwards_def} CONTENT "${forwards}" @ONLY)
  file(CONFIGURE OUTPUT ${bodies_def} CONTENT "${bodies}" @ONLY)
  file(CONFIGURE OUTPUT ${imports_def} CONTENT "${imports}" @ONLY)

  # The code, in the host; a second .def beside the host's own names its
  # bodies.
  target_sources(${ARG_BODY} PRIVATE ${ARG_SOURCES})
  target_link_libraries(${ARG_BODY} PRIVATE ${ARG_LIBRARIES})
  target_link_options(${ARG_BODY} PRIVATE ${bodies_def})
  set_property(TARGET ${ARG_BODY} APPEND PROPERTY LINK_DEPENDS ${bodies_def})

  # The forwarding DLL: no C runtime, no imports and no entry point, and none
  # of what a directory links into every target.
  add_library(${target} SHARED ${forwards_def})
  set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "" OUTPUT_NAME ${target}
                                             LINKER_LANGUAGE C LINK_LIBRARIES "")
  target_link_options(${target} PRIVATE -nostdlib -Wl,-e,0)
  # The exports as callers import them, for anyone who makes an import
  # library of their own (a delay-load library, say).
  set_target_properties(${target} PROPERTIES SETUP_EXPORTS_DEF ${imports_def})
  add_dependencies(${target} ${ARG_BODY})
  # Its import library names the operations as callers declare them (on i686
  # with their stdcall decoration, importing the undecorated names).
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} -k -d ${imports_def} -D ${target}.dll -l $<TARGET_LINKER_FILE:${target}>
    VERBATIM)
  setup_add_version_resource(${target} "${description}" ${target}.dll)
endfunction()
