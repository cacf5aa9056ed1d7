# The platform layer, the executables built on it, their tests and the
# benchmark. Included at the end of the top-level CMakeLists.txt.

pkg_check_modules(SHELL_PLATFORM REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)
pkg_check_modules(WEB_EXTENSION REQUIRED IMPORTED_TARGET webkit2gtk-web-extension-4.1)

# The bridge extension, which WebKit loads into the web processes: built
# where the executables of this folder and of bench/ look for it, and
# installed where an installed executable does.
# It compiles the own-origin rule of the core into itself rather than link
# the whole core library into every web process.
add_library(brimhale-bridge-extension MODULE src/platform/gtk/gtk.bridge_extension.cpp src/core/own_origin.cpp)
target_include_directories(brimhale-bridge-extension PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(brimhale-bridge-extension PRIVATE PkgConfig::WEB_EXTENSION)
set_target_properties(brimhale-bridge-extension PROPERTIES
  PREFIX "lib" OUTPUT_NAME "brimhale-bridge-extension"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/brimhale-os/web-extensions)
install(TARGETS brimhale-bridge-extension LIBRARY DESTINATION lib/brimhale-os/web-extensions)

if(NOT COMMAND brimhale_add_embedded_context)
  include(${CMAKE_CURRENT_LIST_DIR}/embed.cmake)
endif()

# The GTK backend of the platform interface and the run routine on it. The
# run routine calls the generated context, so every executable also links
# one library made by brimhale_add_embedded_context.
add_library(brimhale_shell_platform STATIC
  src/lib.cpp
  src/platform/gtk/gtk.platform.cpp
  src/platform/gtk/gtk.scheme.cpp
  src/platform/gtk/gtk.webview.cpp
  src/platform/gtk/gtk.window.cpp
)
target_link_libraries(brimhale_shell_platform PUBLIC brimhale_shell_core brimhale_updater_plugin
  PRIVATE PkgConfig::SHELL_PLATFORM)
add_dependencies(brimhale_shell_platform brimhale-bridge-extension)

# brimhale_add_shell(<name> CONTEXT <context library> [TRANSPORT <library>]):
# the shell executable serving what that context library embeds; its update
# client is brimhale_updater_transport unless a test build names another.
function(brimhale_add_shell name)
  cmake_parse_arguments(ARG "" "CONTEXT;TRANSPORT" "" ${ARGN})
  if(NOT ARG_TRANSPORT)
    set(ARG_TRANSPORT brimhale_updater_transport)
  endif()
  add_executable(${name} ${PROJECT_SOURCE_DIR}/src/main.cpp)
  target_link_libraries(${name} PRIVATE brimhale_shell_platform ${ARG_CONTEXT} ${ARG_TRANSPORT})
endfunction()

brimhale_add_embedded_context(brimhale_context_dist DIST ${CMAKE_CURRENT_SOURCE_DIR}/../dist)
brimhale_add_shell(brimhale-os CONTEXT brimhale_context_dist)

# ---- test builds -------------------------------------------------------------
# The shipped console under WebDriver: the same run routine and assets, built
# with BRIMHALE_AUTOMATION into a library and an executable of their own, so
# that brimhale-os never contains the automation mode.
add_library(brimhale_shell_platform_automation STATIC
  src/lib.cpp
  src/platform/gtk/gtk.automation.cpp
  src/platform/gtk/gtk.platform.cpp
  src/platform/gtk/gtk.scheme.cpp
  src/platform/gtk/gtk.webview.cpp
  src/platform/gtk/gtk.window.cpp
)
target_compile_definitions(brimhale_shell_platform_automation PRIVATE BRIMHALE_AUTOMATION)
target_link_libraries(brimhale_shell_platform_automation PUBLIC brimhale_shell_core brimhale_updater_plugin
  PRIVATE PkgConfig::SHELL_PLATFORM)
add_dependencies(brimhale_shell_platform_automation brimhale-bridge-extension)
add_executable(brimhale-os-automation src/platform/gtk/gtk.automation_main.cpp)
target_compile_definitions(brimhale-os-automation PRIVATE BRIMHALE_AUTOMATION)
target_link_libraries(brimhale-os-automation PRIVATE
  brimhale_shell_platform_automation brimhale_context_dist brimhale_updater_transport PkgConfig::SHELL_PLATFORM)
include(${CMAKE_CURRENT_LIST_DIR}/update_e2e.cmake)
# Only the test build asks WebKit to allow automation.
add_test(NAME shell-automation-only-in-test-build
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/functional/automation-symbols.sh
          $<TARGET_FILE:brimhale-os> $<TARGET_FILE:brimhale-os-automation>)

# The fixture page reports to a loopback server the functional tests run on
# this port, which the page has built in; the tests that use it take a lock
# so that they never overlap. One port per build folder (debug and release,
# and two checkouts, run their suites side by side), below the range the
# system hands out for outgoing connections, so that no client of another
# suite can hold it; the port above it stays closed for the tests.
string(MD5 report_port_hash "${CMAKE_CURRENT_BINARY_DIR}")
string(SUBSTRING "${report_port_hash}" 0 3 report_port_hex)
math(EXPR report_port_default "20000 + 0x${report_port_hex} % 1000 * 2")
set(BRIMHALE_TEST_REPORT_PORT ${report_port_default} CACHE STRING "Loopback port of the functional tests' report server")
if(BRIMHALE_TEST_REPORT_PORT GREATER_EQUAL 32768)
  # An older cache's port inside that range gives way.
  set(BRIMHALE_TEST_REPORT_PORT ${report_port_default} CACHE STRING "Loopback port of the functional tests' report server" FORCE)
endif()
set(FIXTURE_PAGE_DIR ${CMAKE_CURRENT_BINARY_DIR}/fixture-page)
foreach(file index.html assets/index-test.js assets/index-test.css)
  configure_file(tests/fixtures/page/${file} ${FIXTURE_PAGE_DIR}/${file} @ONLY)
endforeach()

brimhale_add_embedded_context(brimhale_context_fixture DIST ${FIXTURE_PAGE_DIR})
brimhale_add_shell(brimhale-os-fixture CONTEXT brimhale_context_fixture)

# Same page under another identifier: a second installation's own storage.
set(BRIMHALE_TEST_OTHER_IDENTIFIER "com.brimhale.staging")
brimhale_add_embedded_context(brimhale_context_other DIST ${FIXTURE_PAGE_DIR}
  IDENTIFIER ${BRIMHALE_TEST_OTHER_IDENTIFIER})
brimhale_add_shell(brimhale-os-other CONTEXT brimhale_context_other)

# Same page, but an update endpoint over plain HTTP: start-up must fail.
brimhale_add_embedded_context(brimhale_context_insecure DIST ${FIXTURE_PAGE_DIR}
  UPDATER_ENDPOINT "http://updates.brimhale.com/app/latest.json")
brimhale_add_shell(brimhale-os-insecure CONTEXT brimhale_context_insecure)

# A page that checks for updates against the functional tests' own HTTPS
# server on loopback, whose CA the test writes at run time. The page has its
# port built in too: one per build folder, below the ephemeral range, apart
# from the report ports.
math(EXPR update_port_default "24000 + 0x${report_port_hex} % 2000")
set(BRIMHALE_TEST_UPDATE_PORT ${update_port_default} CACHE STRING
    "Loopback port of the functional tests' update server")
if(BRIMHALE_TEST_UPDATE_PORT GREATER_EQUAL 32768)
  set(BRIMHALE_TEST_UPDATE_PORT ${update_port_default} CACHE STRING
      "Loopback port of the functional tests' update server" FORCE)
endif()
set(FIXTURE_UPDATE_PAGE_DIR ${CMAKE_CURRENT_BINARY_DIR}/fixture-update-page)
foreach(file index.html assets/update-test.js)
  configure_file(tests/fixtures/update-page/${file} ${FIXTURE_UPDATE_PAGE_DIR}/${file} @ONLY)
endforeach()
set(fixture_update_ca ${CMAKE_CURRENT_BINARY_DIR}/fixture-update/ca.pem)
brimhale_add_embedded_context(brimhale_context_fixture_update DIST ${FIXTURE_UPDATE_PAGE_DIR}
  UPDATER_ENDPOINT "https://localhost:${BRIMHALE_TEST_UPDATE_PORT}/latest.json")
brimhale_add_updater_transport(brimhale_updater_transport_fixture_update EXTRA_CA_FILE ${fixture_update_ca})
brimhale_add_shell(brimhale-os-fixture-update CONTEXT brimhale_context_fixture_update
  TRANSPORT brimhale_updater_transport_fixture_update)

# The real executables under Xvfb with a window manager; the wrapper starts
# both for every test (and nothing when only listing the tests).
find_package(X11 REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_executable(shell-functional-tests
  tests/functional/shell_process.cpp
  tests/functional/report_server.cpp
  tests/functional/x11_probe.cpp
  tests/functional/window_test.cpp
  tests/functional/fixture_page_test.cpp
)
target_include_directories(shell-functional-tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/functional)
target_link_libraries(shell-functional-tests PRIVATE
  X11::X11 PkgConfig::HTTPLIB nlohmann_json::nlohmann_json Threads::Threads GTest::gtest_main)
target_compile_definitions(shell-functional-tests PRIVATE
  BRIMHALE_SHELL="$<TARGET_FILE:brimhale-os>"
  BRIMHALE_SHELL_FIXTURE="$<TARGET_FILE:brimhale-os-fixture>"
  BRIMHALE_SHELL_INSECURE="$<TARGET_FILE:brimhale-os-insecure>"
  BRIMHALE_SHELL_OTHER="$<TARGET_FILE:brimhale-os-other>"
  BRIMHALE_OTHER_IDENTIFIER="${BRIMHALE_TEST_OTHER_IDENTIFIER}"
  BRIMHALE_TEST_REPORT_PORT=${BRIMHALE_TEST_REPORT_PORT}
  BRIMHALE_IDENTIFIER="${BRIMHALE_IDENTIFIER}"
  BRIMHALE_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots")
add_dependencies(shell-functional-tests brimhale-os brimhale-os-fixture brimhale-os-insecure brimhale-os-other)
# One CTest test per run of a shell: the fixture page's run is shared by
# the checks on what it reported.
set(display_wrapper ${CMAKE_CURRENT_SOURCE_DIR}/tests/functional/with-display.sh)
foreach(entry
    "real-window:RealShell.*"
    "startup-failure:StartUpFailure.*"
    "fixture-page:FixtureRun.*:Bridge/*"
    "local-storage:LocalStorage.*"
    "web-process:WebProcess.*")
  string(REPLACE ":" ";" parts "${entry}")
  list(POP_FRONT parts name)
  list(JOIN parts ":" filter)
  add_test(NAME shell-functional.${name}
    COMMAND ${display_wrapper} $<TARGET_FILE:shell-functional-tests> --gtest_filter=${filter})
  set_tests_properties(shell-functional.${name} PROPERTIES
    RESOURCE_LOCK shell-report-port TIMEOUT 180)
endforeach()

# The update page runs on its own, with its own update server.
add_executable(shell-update-page-tests
  tests/functional/shell_process.cpp
  tests/functional/report_server.cpp
  tests/functional/x11_probe.cpp
  tests/functional/update_page_test.cpp
)
target_include_directories(shell-update-page-tests PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/functional ${CMAKE_CURRENT_SOURCE_DIR}/tests/unit)
target_link_libraries(shell-update-page-tests PRIVATE
  X11::X11 PkgConfig::HTTPLIB PkgConfig::SODIUM nlohmann_json::nlohmann_json Threads::Threads GTest::gtest_main)
target_compile_definitions(shell-update-page-tests PRIVATE
  BRIMHALE_SHELL_FIXTURE_UPDATE="$<TARGET_FILE:brimhale-os-fixture-update>"
  BRIMHALE_FIXTURE_UPDATE_CA="${fixture_update_ca}"
  BRIMHALE_MINISIGN="${MINISIGN}"
  BRIMHALE_OPENSSL="${OPENSSL_CLI}"
  BRIMHALE_TEST_REPORT_PORT=${BRIMHALE_TEST_REPORT_PORT}
  BRIMHALE_TEST_UPDATE_PORT=${BRIMHALE_TEST_UPDATE_PORT}
  BRIMHALE_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots")
add_dependencies(shell-update-page-tests brimhale-os-fixture-update)
add_test(NAME shell-functional.update-page
  COMMAND ${display_wrapper} $<TARGET_FILE:shell-update-page-tests>)
set_tests_properties(shell-functional.update-page PROPERTIES RESOURCE_LOCK shell-report-port TIMEOUT 180)

# The platform layer on the display, without a window: what a started
# installer is given.
add_executable(shell-descriptor-probe tests/functional/descriptor_probe.cpp)
add_executable(shell-platform-tests tests/functional/installer_start_test.cpp)
target_include_directories(shell-platform-tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/functional)
target_link_libraries(shell-platform-tests PRIVATE brimhale_shell_platform brimhale_context_fixture GTest::gtest_main)
target_compile_definitions(shell-platform-tests PRIVATE
  BRIMHALE_DESCRIPTOR_PROBE="$<TARGET_FILE:shell-descriptor-probe>"
  BRIMHALE_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots")
add_dependencies(shell-platform-tests shell-descriptor-probe)
add_test(NAME shell-platform.installer-start COMMAND ${display_wrapper} $<TARGET_FILE:shell-platform-tests>)
set_tests_properties(shell-platform.installer-start PROPERTIES TIMEOUT 60)

# ---- benchmark (not a test) --------------------------------------------------
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench/CMakeLists.txt)
  add_subdirectory(bench)
endif()
