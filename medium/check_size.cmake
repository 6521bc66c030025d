# The size test of the medium: the program's files as the medium ships them,
# one line each with its size in bytes, and their total against the bound.
# Fails when a file is missing or the total is above the bound.
#
#   cmake -DMEDIUM_DIR=DIR -DFILES=setup.exe,MSCOMSTF.dll,... -DLIMIT=BYTES
#         -P medium/check_size.cmake
foreach(var MEDIUM_DIR FILES LIMIT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_size: ${var} is not given")
  endif()
endforeach()

string(REPLACE "," ";" files "${FILES}")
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
  message(FATAL_ERROR "the program's files take ${total} bytes, more than ${LIMIT}")
endif()
