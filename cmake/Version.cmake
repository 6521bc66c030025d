# The product's one version, from VERSION at the top of the tree: one to four
# numbers of 0 to 65535 separated by dots ("1.0", "2.1.3"). It goes into every
# image's version resource (the numbers padded to four with zeros: 1,0,0,0)
# and into the assembly identity of the programs' manifests (1.0.0.0). The
# sample medium's APP_VERSION (the installed-programs entry) must say the
# same: configuring stops when it does not, and editing either file makes the
# next build configure again.
#   SETUP_VERSION         the version as written in VERSION
#   SETUP_VERSION_COMMAS  its four numbers, comma-separated, for the resource
#   SETUP_VERSION_FULL    its four numbers, dot-separated, for the manifests
set(version_file ${CMAKE_SOURCE_DIR}/VERSION)
set(medium_ini ${CMAKE_SOURCE_DIR}/medium/setupNT.ini)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${version_file} ${medium_ini})

file(STRINGS ${version_file} SETUP_VERSION LIMIT_COUNT 1)
string(STRIP "${SETUP_VERSION}" SETUP_VERSION)
if(NOT SETUP_VERSION MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
  message(FATAL_ERROR "VERSION: '${SETUP_VERSION}' is not one to four numbers separated by dots")
endif()
string(REPLACE "." ";" version_numbers ${SETUP_VERSION})
foreach(number IN LISTS version_numbers)
  if(number GREATER 65535 OR (number MATCHES "^0[0-9]"))
    message(FATAL_ERROR "VERSION: ${number} in '${SETUP_VERSION}' is not a number of 0 to 65535 without leading zeros")
  endif()
endforeach()
list(LENGTH version_numbers count)
while(count LESS 4)
  list(APPEND version_numbers 0)
  math(EXPR count "${count} + 1")
endwhile()
string(REPLACE ";" "," SETUP_VERSION_COMMAS "${version_numbers}")
string(REPLACE ";" "." SETUP_VERSION_FULL "${version_numbers}")

# The sample medium's APP_VERSION, quoted or not, against VERSION.
file(STRINGS ${medium_ini} app_version_lines REGEX "^[ \t]*APP_VERSION[ \t]*=")
list(LENGTH app_version_lines count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "medium/setupNT.ini: ${count} APP_VERSION lines, expected one saying ${SETUP_VERSION}")
endif()
string(REGEX REPLACE "^[ \t]*APP_VERSION[ \t]*=[ \t]*\"?([^\";#]*)\"?.*$" "\\1" app_version "${app_version_lines}")
string(STRIP "${app_version}" app_version)
if(NOT app_version STREQUAL SETUP_VERSION)
  message(FATAL_ERROR "medium/setupNT.ini says APP_VERSION = \"${app_version}\", VERSION says "
                      "${SETUP_VERSION}: make them the same")
endif()
