# The Windows form of the executable, checked on Linux: its resources
# (made with mingw-w64's windres and read back by a test), and the
# platform-neutral core with its unit tests cross-compiled with mingw-w64
# and run under wine. Included by the top-level CMakeLists.txt after the
# unit tests. A missing tool makes its tests report themselves skipped.

set(windows_dir ${BRIMHALE_SHELL_SOURCE_DIR}/windows)
set(wine_wrapper ${windows_dir}/run-under-wine.sh)

# A test that says why it cannot run and is counted as skipped.
function(brimhale_skipped_test name reason)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
endfunction()

find_program(BRIMHALE_WINDRES x86_64-w64-mingw32-windres)
find_program(BRIMHALE_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(BRIMHALE_WINE64 wine64 PATHS /usr/lib/wine)

if(NOT BRIMHALE_WINDRES)
  message(STATUS "x86_64-w64-mingw32-windres not found: the Windows resources are not built")
  brimhale_skipped_test(windows-resources "x86_64-w64-mingw32-windres is not installed (make deps)")
  return()
endif()

# ---- resources ---------------------------------------------------------------
set(BRIMHALE_RESOURCE_DIR ${CMAKE_BINARY_DIR}/windows-resources)
set(resource_script ${BRIMHALE_RESOURCE_DIR}/app.rc)
set(resource_file ${BRIMHALE_RESOURCE_DIR}/app.res)
set(resource_object ${BRIMHALE_RESOURCE_DIR}/app-resources.o)
set(resource_inputs ${BRIMHALE_ICON_DIR}/app.ico ${windows_dir}/app.manifest)
add_custom_command(
  OUTPUT ${resource_script}
  COMMAND ${CMAKE_COMMAND} -DCONFIG=${BRIMHALE_SHELL_SOURCE_DIR}/config/app.json -DIDENTIFIER=${BRIMHALE_IDENTIFIER}
          -DTEMPLATE=${windows_dir}/app.rc.in -DICON=${BRIMHALE_ICON_DIR}/app.ico
          -DMANIFEST=${windows_dir}/app.manifest -DOUTPUT=${resource_script}
          -P ${BRIMHALE_SHELL_SOURCE_DIR}/cmake/resource_script.cmake
  DEPENDS ${BRIMHALE_SHELL_SOURCE_DIR}/config/app.json ${windows_dir}/app.rc.in
          ${BRIMHALE_SHELL_SOURCE_DIR}/cmake/resource_script.cmake
  COMMENT "Writing the resource script"
  VERBATIM)
# The .res is what the test reads; the object is what the linker takes.
add_custom_command(
  OUTPUT ${resource_file} ${resource_object}
  COMMAND ${BRIMHALE_WINDRES} ${resource_script} -O res -o ${resource_file}
  COMMAND ${BRIMHALE_WINDRES} ${resource_script} -O coff -o ${resource_object}
  DEPENDS ${resource_script} ${resource_inputs} brimhale_icon_images
  COMMENT "Compiling the Windows resources"
  VERBATIM)
add_custom_target(brimhale_windows_resources ALL DEPENDS ${resource_file} ${resource_object})

add_executable(shell-windows-resource-tests tests/unit/windows_resources_test.cpp windows/resource_file.cpp)
target_include_directories(shell-windows-resource-tests PRIVATE ${windows_dir})
target_link_libraries(shell-windows-resource-tests PRIVATE brimhale_unit_context GTest::gtest_main PNG::PNG)
target_compile_definitions(shell-windows-resource-tests PRIVATE
  BRIMHALE_RESOURCE_FILE="${resource_file}"
  BRIMHALE_IDENTIFIER="${BRIMHALE_IDENTIFIER}")
add_dependencies(shell-windows-resource-tests brimhale_windows_resources)
gtest_discover_tests(shell-windows-resource-tests DISCOVERY_TIMEOUT 30)

# ---- the core built for Windows ------------------------------------------------
if(NOT BRIMHALE_MINGW_CXX)
  message(STATUS "x86_64-w64-mingw32-g++-posix not found: the core is not cross-compiled")
  brimhale_skipped_test(windows-unit-tests "x86_64-w64-mingw32-g++-posix is not installed (make deps)")
  return()
endif()

include(ExternalProject)
set(windows_build ${CMAKE_BINARY_DIR}/windows)
ExternalProject_Add(brimhale_windows_build
  SOURCE_DIR ${windows_dir}
  BINARY_DIR ${windows_build}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${windows_dir}/mingw-w64.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DBRIMHALE_SHELL_DIR=${BRIMHALE_SHELL_SOURCE_DIR}
    -DBRIMHALE_NATIVE_GENERATED_DIR=${CMAKE_BINARY_DIR}/generated
    -DBRIMHALE_RESOURCE_OBJECT=${resource_object}
    -DBRIMHALE_IDENTIFIER=${BRIMHALE_IDENTIFIER}
    -DBRIMHALE_UPDATER_VERSION=${PROJECT_VERSION}
    -DBRIMHALE_UPDATER_MANIFEST_LIMIT=${BRIMHALE_UPDATER_MANIFEST_LIMIT}
    -DBRIMHALE_UPDATER_PACKAGE_CEILING=${BRIMHALE_UPDATER_PACKAGE_CEILING}
    -DBRIMHALE_UPDATER_MANIFEST_TIME=${BRIMHALE_UPDATER_MANIFEST_TIME}
    -DBRIMHALE_UPDATER_PACKAGE_RATE=${BRIMHALE_UPDATER_PACKAGE_RATE}
    -DBRIMHALE_UPDATER_PACKAGE_TIME_FLOOR=${BRIMHALE_UPDATER_PACKAGE_TIME_FLOOR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS brimhale_unit_context brimhale_windows_resources)

# One prefix for every run, under the build folder; the tests take turns with it.
set(wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set(wine_lock RESOURCE_LOCK wine-prefix)
if(NOT BRIMHALE_WINE64)
  message(STATUS "wine64 not found: the Windows tests are not run")
  set(BRIMHALE_WINE64 wine64)  # the wrapper reports it missing and skips
endif()

foreach(suite unit generator)
  add_test(NAME windows-${suite}-tests
    COMMAND ${wine_wrapper} ${BRIMHALE_WINE64} ${wine_prefix} ${BRIMHALE_WINE64}
            ${windows_build}/shell-windows-${suite}-tests.exe)
  set_tests_properties(windows-${suite}-tests PROPERTIES SKIP_RETURN_CODE 77 ${wine_lock} TIMEOUT 300)
endforeach()

# Installer command lines through CreateProcessW and CommandLineToArgvW.
add_executable(shell-windows-command-line-tests tests/unit/windows_command_line_roundtrip_test.cpp)
target_link_libraries(shell-windows-command-line-tests PRIVATE brimhale_updater GTest::gtest_main)
target_compile_definitions(shell-windows-command-line-tests PRIVATE
  BRIMHALE_LAUNCH_PROBE="${windows_build}/launch-probe.exe"
  BRIMHALE_ARGV_PROBE="${windows_build}/argv-probe.exe"
  BRIMHALE_ROUNDTRIP_DIR="${CMAKE_CURRENT_BINARY_DIR}/windows-roundtrip")
add_dependencies(shell-windows-command-line-tests brimhale_windows_build)
add_test(NAME windows-command-line-roundtrip
  COMMAND ${wine_wrapper} ${BRIMHALE_WINE64} ${wine_prefix} $<TARGET_FILE:shell-windows-command-line-tests>)
set_tests_properties(windows-command-line-roundtrip PROPERTIES SKIP_RETURN_CODE 77 ${wine_lock} TIMEOUT 300)
