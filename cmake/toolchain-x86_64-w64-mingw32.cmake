# Cross build for 64-bit x86 Windows with Debian's mingw-w64 toolchain.
set(SETUP_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-w64.cmake)
