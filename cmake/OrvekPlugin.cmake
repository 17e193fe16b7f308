# orvek_library(TARGET <name> OUTPUT <file name without .dll>
#               SOURCES ... [TABLE <string table .rc>] [EXPORTS <name>[=<function>] ...]
#               [LINK ...])
#
# Builds one library of the system as "<OUTPUT>.dll" in build/bin. The string
# table (if any) becomes a data section of the library; the export list is the
# table's symbols plus EXPORTS, and the version script hides everything else.
# The code defines each export as an extern "C" function (ORVEK_EXPORT) named
# as its decorated name's function part ("?Twice@@YAHH@Z" is Twice), or as
# "=<function>" states; the linker gives it its decorated name.
function(orvek_library)
  cmake_parse_arguments(ARG "" "TARGET;OUTPUT;TABLE" "SOURCES;EXPORTS;LINK" ${ARGN})
  set(gen_dir ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_gen)
  set(map_file ${gen_dir}/exports.map)
  set(alias_file ${gen_dir}/exports.ld)
  set(table_source ${gen_dir}/string_table.cpp)
  set(tool_args --map ${map_file} --aliases ${alias_file} --source ${table_source})
  set(depends orvek-strtab)
  if(ARG_TABLE)
    get_filename_component(table_path ${ARG_TABLE} ABSOLUTE)
    list(APPEND tool_args --table ${table_path})
    list(APPEND depends ${table_path})
  endif()
  foreach(sym ${ARG_EXPORTS})
    list(APPEND tool_args --export ${sym})
  endforeach()
  add_custom_command(
    OUTPUT ${map_file} ${alias_file} ${table_source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen_dir}
    COMMAND orvek-strtab ${tool_args}
    DEPENDS ${depends}
    COMMENT "String table and export list of ${ARG_OUTPUT}.dll"
    VERBATIM)
  add_library(${ARG_TARGET} SHARED ${ARG_SOURCES} ${table_source})
  set_target_properties(${ARG_TARGET} PROPERTIES
    OUTPUT_NAME ${ARG_OUTPUT} PREFIX "" SUFFIX ".dll"
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS "${map_file};${alias_file}")
  # The alias script is an input of the link, read by the linker as a script.
  target_link_options(${ARG_TARGET} PRIVATE -Wl,--version-script=${map_file} ${alias_file})
  # clang links the sanitizer runtimes into programs only; a library's calls
  # into them resolve when the program loads it.
  if(NOT ORVEK_FUZZ)
    target_link_options(${ARG_TARGET} PRIVATE -Wl,--no-undefined)
  endif()
  target_link_libraries(${ARG_TARGET} PRIVATE orvek_host orvek_platform ${ARG_LINK})
  add_test(NAME exports.${ARG_OUTPUT}
    COMMAND sh ${ORVEK_SOURCE_DIR}/cmake/check_exports.sh $<TARGET_FILE:${ARG_TARGET}> ${map_file})
  if(ARG_OUTPUT IN_LIST ORVEK_WINDOWS_LIBRARIES)
    set(table_args "")
    if(ARG_TABLE)
      set(table_args --table ${table_path})
    endif()
    # The same list as the version script; the DLLs a Windows machine has.
    add_test(NAME windows.${ARG_OUTPUT}
      COMMAND orvek-pecheck --dll ${ORVEK_WINDOWS_BUILD_DIR}/bin/${ARG_OUTPUT}.dll --map ${map_file} ${table_args}
        --allow KERNEL32.dll --allow USER32.dll --allow ADVAPI32.dll --allow msvcrt.dll
        --allow d3d9.dll --allow d3dx9_43.dll
        --no-path ${ORVEK_SOURCE_DIR} --no-path ${ORVEK_WINDOWS_BUILD_DIR})
    set_tests_properties(windows.${ARG_OUTPUT} PROPERTIES FIXTURES_REQUIRED windows_dlls)
  endif()
endfunction()

# orvek_test(TARGET <name> SOURCES ... [LINK ...])
# A GoogleTest program in build/bin, registered with CTest.
function(orvek_test)
  cmake_parse_arguments(ARG "" "TARGET" "SOURCES;LINK" ${ARGN})
  add_executable(${ARG_TARGET} ${ARG_SOURCES} ${ORVEK_SOURCE_DIR}/tests/support/sanitizer_options.cpp)
  target_link_libraries(${ARG_TARGET} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main)
  target_include_directories(${ARG_TARGET} PRIVATE ${ORVEK_SOURCE_DIR}/tests/support)
  target_compile_definitions(${ARG_TARGET} PRIVATE
    ORVEK_TESTDATA_DIR="${ORVEK_TESTDATA_DIR}" ORVEK_BIN_DIR="${ORVEK_BIN_DIR}")
  gtest_discover_tests(${ARG_TARGET} WORKING_DIRECTORY ${ORVEK_BIN_DIR}
    DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "ORVEK_WINDOWS_DIR=${CMAKE_BINARY_DIR}/windows")
endfunction()
