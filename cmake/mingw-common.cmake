# What both mingw-w64 cross builds share; the toolchain file sets
# ORVEK_MINGW_PREFIX first. win32 thread model: nothing of the system uses
# threads, and this model needs no libwinpthread-1.dll beside the programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${ORVEK_MINGW_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${ORVEK_MINGW_PREFIX}-g++-win32)
set(CMAKE_AR /usr/bin/${ORVEK_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${ORVEK_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${ORVEK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
