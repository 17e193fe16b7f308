# Cross build for 32-bit Windows with Debian's mingw-w64 i686 toolchain, win32
# thread model: nothing of the system uses threads, and this model needs no
# libwinpthread-1.dll beside the libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(ORVEK_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVEK_MINGW_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${ORVEK_MINGW_PREFIX}-g++-win32)
set(CMAKE_RC_COMPILER ${ORVEK_MINGW_PREFIX}-windres)
set(CMAKE_AR /usr/bin/${ORVEK_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${ORVEK_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${ORVEK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
