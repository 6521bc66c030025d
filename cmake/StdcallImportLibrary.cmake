# Run as a script after a 32-bit x86 toolkit DLL is linked. Its exports are
# undecorated (--kill-at) and so is the import library that ld writes, but
# callers compiled against the WINAPI declarations ask for _Name@N. This
# rebuilds the import library from the .def file with each name given its
# stdcall decoration, as found in the DLL's own objects, so that callers link
# while the DLL keeps exporting plain names.
#
# Arguments: DEF, OBJECTS (joined by "|"), NM, DLLTOOL, DLL_NAME, IMPLIB, WORK_DEF.
string(REPLACE "|" ";" objects "${OBJECTS}")
execute_process(COMMAND ${NM} --defined-only ${objects} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
  message(FATAL_ERROR "nm failed on the objects of ${DLL_NAME}")
endif()

file(STRINGS ${DEF} lines)
set(out "")
set(in_exports OFF)
foreach(line IN LISTS lines)
  string(STRIP "${line}" text)
  if(text MATCHES "^EXPORTS")
    set(in_exports ON)
    string(APPEND out "EXPORTS\n")
  elseif(in_exports AND text MATCHES "^([A-Za-z_][A-Za-z0-9_]*)(.*)$")
    set(name ${CMAKE_MATCH_1})
    set(rest "${CMAKE_MATCH_2}")
    if(symbols MATCHES " T _${name}(@[0-9]+)\n")
      set(name "${name}${CMAKE_MATCH_1}")
    endif()
    string(APPEND out "  ${name}${rest}\n")
  elseif(NOT text MATCHES "^LIBRARY")
    string(APPEND out "${line}\n")
  endif()
endforeach()
file(WRITE ${WORK_DEF} "LIBRARY ${DLL_NAME}\n${out}")
execute_process(COMMAND ${DLLTOOL} --kill-at -d ${WORK_DEF} -D ${DLL_NAME} -l ${IMPLIB}
                RESULT_VARIABLE tool_result)
if(NOT tool_result EQUAL 0)
  message(FATAL_ERROR "dlltool failed for ${DLL_NAME}")
endif()
