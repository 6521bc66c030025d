# The size test of the medium: the program's images as the medium ships them,
# one line each with its size in bytes, and their total against the bound.
# Fails when one of them is missing, when the medium holds an image (a file
# that starts as a PE file does, with "MZ") that is neither the program's nor
# the payload's, or when the total is above the bound.
#
#   cmake -DMEDIUM_DIR=DIR -DFILES=setup.exe,MSCOMSTF.dll,... -DPAYLOAD=dispcpl.exe,...
#         -DLIMIT=BYTES -P medium/check_size.cmake
cmake_minimum_required(VERSION 3.20)
foreach(var MEDIUM_DIR FILES PAYLOAD LIMIT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_size: ${var} is not given")
  endif()
endforeach()

string(REPLACE "," ";" files "${FILES}")
string(REPLACE "," ";" payload "${PAYLOAD}")
string(TOLOWER "${files};${payload}" known)

# Every image on the medium is counted or is the payload's.
file(GLOB entries LIST_DIRECTORIES false ${MEDIUM_DIR}/*)
set(uncounted "")
foreach(path IN LISTS entries)
  file(READ ${path} magic LIMIT 2 HEX)
  get_filename_component(name ${path} NAME)
  string(TOLOWER "${name}" lower)
  if(magic STREQUAL "4d5a" AND NOT lower IN_LIST known)
    list(APPEND uncounted ${name})
  endif()
endforeach()
if(uncounted)
  message(FATAL_ERROR "images on the medium that the size test does not count: ${uncounted}")
endif()

set(total 0)
set(missing "")
foreach(name IN LISTS files)
  set(path ${MEDIUM_DIR}/${name})
  if(NOT EXISTS ${path})
    list(APPEND missing ${name})
    continue()
  endif()
  file(SIZE ${path} size)
  math(EXPR total "${total} + ${size}")
  string(LENGTH "${size}" digits)
  string(SUBSTRING "          " ${digits} -1 pad)
  message("${pad}${size}  ${name}")
endforeach()
if(missing)
  message(FATAL_ERROR "not on the medium ${MEDIUM_DIR}: ${missing}")
endif()
math(EXPR percent "${total} * 100 / ${LIMIT}")
message("total ${total} bytes of at most ${LIMIT} (${percent} %)")
if(total GREATER LIMIT)
  message(FATAL_ERROR "the program's images take ${total} bytes, more than ${LIMIT}")
endif()
