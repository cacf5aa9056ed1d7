# The update facility's platform-neutral core, its HTTP client and their
# tests. Included by the top-level CMakeLists.txt.

pkg_check_modules(UPDATER_DEPS REQUIRED IMPORTED_TARGET libsodium libcurl libzip)
find_package(OpenSSL REQUIRED COMPONENTS SSL Crypto)

add_library(brimhale_updater STATIC
  src/updater/base64.cpp
  src/updater/check.cpp
  src/updater/download.cpp
  src/updater/http_transport.cpp
  src/updater/installer.cpp
  src/updater/limits.cpp
  src/updater/manifest.cpp
  src/updater/minisign.cpp
  src/updater/package_receiver.cpp
  src/updater/release_date.cpp
  src/updater/settings.cpp
  src/updater/version.cpp
  src/updater/windows_command_line.cpp
)
target_include_directories(brimhale_updater PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(brimhale_updater PUBLIC brimhale_shell_core nlohmann_json::nlohmann_json PkgConfig::UPDATER_DEPS)
target_compile_definitions(brimhale_updater PUBLIC BRIMHALE_UPDATER_VERSION="${PROJECT_VERSION}")

# What an update server can make the facility hold or wait for.
set(BRIMHALE_UPDATER_MANIFEST_LIMIT 1048576 CACHE STRING
    "Largest release manifest, in bytes; a larger one is refused while it arrives")
set(BRIMHALE_UPDATER_PACKAGE_CEILING 536870912 CACHE STRING
    "Largest package, in bytes: the bound of one without an announced length, and of any announced length")
set(BRIMHALE_UPDATER_CONNECT_TIMEOUT 30 CACHE STRING
    "Seconds an update request may take to connect, TLS handshake included")
set(BRIMHALE_UPDATER_LOW_SPEED_LIMIT 1024 CACHE STRING
    "Bytes a second below which an update transfer ends, once it has stayed below for BRIMHALE_UPDATER_LOW_SPEED_TIME")
set(BRIMHALE_UPDATER_LOW_SPEED_TIME 30 CACHE STRING "Seconds an update transfer may stay below the low-speed limit")
set(BRIMHALE_UPDATER_MANIFEST_TIME 60 CACHE STRING
    "Seconds a release manifest may take in all; past them its transfer ends")
set(BRIMHALE_UPDATER_PACKAGE_RATE 65536 CACHE STRING
    "Bytes a second a package must average: its transfer may take its announced length (or the ceiling) at this rate")
set(BRIMHALE_UPDATER_PACKAGE_TIME_FLOOR 60 CACHE STRING "Seconds a package transfer may take whatever its length")
set(BRIMHALE_UPDATER_TRANSFERS 1 CACHE STRING
    "Update checks and downloads that may run at once; one more waits until one has ended")
target_compile_definitions(brimhale_updater PUBLIC
  BRIMHALE_UPDATER_MANIFEST_LIMIT=${BRIMHALE_UPDATER_MANIFEST_LIMIT}ULL
  BRIMHALE_UPDATER_PACKAGE_CEILING=${BRIMHALE_UPDATER_PACKAGE_CEILING}ULL
  BRIMHALE_UPDATER_CONNECT_TIMEOUT=${BRIMHALE_UPDATER_CONNECT_TIMEOUT}
  BRIMHALE_UPDATER_LOW_SPEED_LIMIT=${BRIMHALE_UPDATER_LOW_SPEED_LIMIT}
  BRIMHALE_UPDATER_LOW_SPEED_TIME=${BRIMHALE_UPDATER_LOW_SPEED_TIME}
  BRIMHALE_UPDATER_MANIFEST_TIME=${BRIMHALE_UPDATER_MANIFEST_TIME}
  BRIMHALE_UPDATER_PACKAGE_RATE=${BRIMHALE_UPDATER_PACKAGE_RATE}ULL
  BRIMHALE_UPDATER_PACKAGE_TIME_FLOOR=${BRIMHALE_UPDATER_PACKAGE_TIME_FLOOR}
  BRIMHALE_UPDATER_TRANSFERS=${BRIMHALE_UPDATER_TRANSFERS})

# The plug-in that answers the page's update commands; the executable picks
# its HTTP client by linking one transport library below.
add_library(brimhale_updater_plugin STATIC src/app/updater_plugin.cpp)
target_link_libraries(brimhale_updater_plugin PUBLIC brimhale_updater)

# brimhale_add_updater_transport(<target> [EXTRA_CA_FILE <pem>]): the libcurl
# client; only test builds name a CA file of their own.
function(brimhale_add_updater_transport target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "EXTRA_CA_FILE" "")
  add_library(${target} STATIC ${PROJECT_SOURCE_DIR}/src/updater/curl_transport.cpp)
  target_link_libraries(${target} PUBLIC brimhale_updater PRIVATE OpenSSL::SSL)
  if(ARG_EXTRA_CA_FILE)
    target_compile_definitions(${target} PRIVATE BRIMHALE_UPDATER_EXTRA_CA_FILE="${ARG_EXTRA_CA_FILE}")
  endif()
endfunction()

set(BRIMHALE_UPDATER_TEST_CA_FILE "" CACHE FILEPATH
    "Test builds only: a CA file the update client trusts besides the system's")
if(BRIMHALE_UPDATER_TEST_CA_FILE)
  message(WARNING "The update client trusts ${BRIMHALE_UPDATER_TEST_CA_FILE}: this build must not be shipped")
endif()
brimhale_add_updater_transport(brimhale_updater_transport EXTRA_CA_FILE "${BRIMHALE_UPDATER_TEST_CA_FILE}")

# ---- tests -------------------------------------------------------------------
find_program(MINISIGN minisign REQUIRED)
find_program(OPENSSL_CLI openssl REQUIRED)

add_executable(shell-updater-tests
  tests/unit/updater_base64_test.cpp
  tests/unit/updater_channel_test.cpp
  tests/unit/updater_check_test.cpp
  tests/unit/updater_installer_test.cpp
  tests/unit/updater_manifest_test.cpp
  tests/unit/updater_receiver_test.cpp
  tests/unit/updater_signature_test.cpp
  tests/unit/updater_version_test.cpp
)
target_include_directories(shell-updater-tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/unit)
target_link_libraries(shell-updater-tests PRIVATE brimhale_updater GTest::gtest_main GTest::gmock)
target_compile_definitions(shell-updater-tests PRIVATE BRIMHALE_MINISIGN="${MINISIGN}")
gtest_discover_tests(shell-updater-tests DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES)

# Against an HTTPS server of ours on loopback, whose CA the test writes here.
set(updater_test_ca ${CMAKE_CURRENT_BINARY_DIR}/updater-test-ca/ca.pem)
brimhale_add_updater_transport(brimhale_updater_transport_test EXTRA_CA_FILE ${updater_test_ca})
pkg_check_modules(UPDATER_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_executable(shell-updater-functional-tests tests/functional/updater_https_test.cpp)
target_include_directories(shell-updater-functional-tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/unit)
target_link_libraries(shell-updater-functional-tests PRIVATE
  brimhale_updater_transport_test PkgConfig::UPDATER_HTTPLIB GTest::gtest_main)
target_compile_definitions(shell-updater-functional-tests PRIVATE
  BRIMHALE_MINISIGN="${MINISIGN}"
  BRIMHALE_OPENSSL="${OPENSSL_CLI}"
  BRIMHALE_TEST_CA_FILE="${updater_test_ca}")
gtest_discover_tests(shell-updater-functional-tests DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES
  PROPERTIES RESOURCE_LOCK updater-test-ca)
