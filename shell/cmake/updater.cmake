# The update facility's platform-neutral core, its HTTP client and their
# tests. Included by the top-level CMakeLists.txt.

pkg_check_modules(UPDATER_DEPS REQUIRED IMPORTED_TARGET libsodium)

add_library(brimhale_updater STATIC
  src/updater/base64.cpp
  src/updater/minisign.cpp
  src/updater/settings.cpp
)
target_include_directories(brimhale_updater PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(brimhale_updater PUBLIC brimhale_shell_core nlohmann_json::nlohmann_json PkgConfig::UPDATER_DEPS)

# ---- tests -------------------------------------------------------------------
find_program(MINISIGN minisign REQUIRED)

add_executable(shell-updater-tests
  tests/unit/updater_base64_test.cpp
)
target_include_directories(shell-updater-tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/unit)
target_link_libraries(shell-updater-tests PRIVATE brimhale_updater GTest::gtest_main GTest::gmock)
target_compile_definitions(shell-updater-tests PRIVATE BRIMHALE_MINISIGN="${MINISIGN}")
gtest_discover_tests(shell-updater-tests DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES)
