# Cross build for 32-bit Windows with Debian's mingw-w64 i686 toolchain.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(ORVEK_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
set(CMAKE_RC_COMPILER ${ORVEK_MINGW_PREFIX}-windres)
