# The Windows build: the eight libraries as 32-bit DLLs, cross-compiled from
# the same sources of host/, convert/ and commands/ against the toolchain's
# windows.h, d3d9.h and d3dx9.h. platform/, runtime/, the tests and the
# benchmarks are not part of it.
enable_language(RC)

# No folder's tests: they run against the runtime stand-in on Linux.
set(ORVEK_BUILD_TESTS OFF)

# Windows 7 is the oldest system the libraries are built for; the headers
# then offer no call that it lacks. min/max stay the standard library's.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX WIN32_LEAN_AND_MEAN)

# The table tool runs on the build machine, so it is built there on its own.
include(ExternalProject)
set(ORVEK_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host-tools)
set(ORVEK_STRTAB ${ORVEK_HOST_TOOLS_DIR}/tools/orvek-strtab)
ExternalProject_Add(orvek_host_strtab
  SOURCE_DIR ${ORVEK_SOURCE_DIR}/tools/strtab
  BINARY_DIR ${ORVEK_HOST_TOOLS_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${ORVEK_STRTAB})

# On Windows the layer is the system itself: the real headers and import
# libraries, plus the Windows forms of the layer's two helpers that are not
# Windows calls (platform/windows/include). One D3DX9 version: d3dx9_43.
add_library(orvek_platform INTERFACE)
target_include_directories(orvek_platform INTERFACE ${ORVEK_SOURCE_DIR}/platform/windows/include)
target_link_libraries(orvek_platform INTERFACE d3dx9_43 d3d9 user32 kernel32)

# The DLLs need no runtime DLL of the toolchain: its C++ runtime and libgcc
# are linked in; the win32 thread model needs no winpthread.
# As a user receives them: stripped, and the same bytes from every build of
# the same sources: no link time in the header, no folder of this machine
# in a __FILE__ text.
set(ORVEK_WINDOWS_LINK_OPTIONS -static -static-libgcc -static-libstdc++ -s -Wl,--no-insert-timestamp)
add_compile_options(-ffile-prefix-map=${ORVEK_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)

# orvek_library as in OrvekPlugin.cmake: the same table and export list give
# a .def file (the only exports) and, through windres, the string-table
# resource.
function(orvek_library)
  cmake_parse_arguments(ARG "" "TARGET;OUTPUT;TABLE" "SOURCES;EXPORTS;LINK" ${ARGN})
  set(gen_dir ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_gen)
  set(def_file ${gen_dir}/${ARG_OUTPUT}.def)
  set(tool_args --def ${def_file} --library ${ARG_OUTPUT}.dll)
  set(depends orvek_host_strtab ${ORVEK_STRTAB})
  set(sources ${ARG_SOURCES} ${def_file})
  if(ARG_TABLE)
    get_filename_component(table_path ${ARG_TABLE} ABSOLUTE)
    list(APPEND tool_args --table ${table_path})
    list(APPEND depends ${table_path})
    list(APPEND sources ${table_path})
  endif()
  foreach(sym ${ARG_EXPORTS})
    list(APPEND tool_args --export ${sym})
  endforeach()
  add_custom_command(
    OUTPUT ${def_file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen_dir}
    COMMAND ${ORVEK_STRTAB} ${tool_args}
    DEPENDS ${depends}
    COMMENT "Export list of ${ARG_OUTPUT}.dll"
    VERBATIM)
  add_library(${ARG_TARGET} SHARED ${sources})
  set_target_properties(${ARG_TARGET} PROPERTIES
    OUTPUT_NAME ${ARG_OUTPUT} PREFIX "" SUFFIX ".dll")
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/maps)
  # The link map names the functions of the stripped DLL for the check of
  # its x87 instructions (tests/codegen); the DLL's bytes stay the same.
  target_link_options(${ARG_TARGET} PRIVATE ${ORVEK_WINDOWS_LINK_OPTIONS}
    -Wl,-Map=${CMAKE_BINARY_DIR}/maps/${ARG_OUTPUT}.map)
  target_link_libraries(${ARG_TARGET} PRIVATE orvek_host orvek_platform ${ARG_LINK})
endfunction()

# Xerces-C for Windows, built from Debian's source package by
# scripts/windows_build.sh into this prefix.
set(ORVEK_XERCES_PREFIX "" CACHE PATH "Xerces-C built for 32-bit Windows")
if(ORVEK_XERCES_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ORVEK_XERCES_PREFIX})
endif()

add_subdirectory(math)
add_subdirectory(host)
foreach(dir
    convert/core convert/mdl convert/md3 convert/threeds
    commands/datastore commands/xml commands/array commands/resources commands/references)
  add_subdirectory(${dir})
endforeach()
