# Cross build of the Windows test program for 64-bit Windows (run under
# wine64: 32-bit programs cannot run on these machines).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORVEK_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
