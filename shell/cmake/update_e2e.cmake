# The shipped console in the automation build, updating from the desktop
# suite's loopback HTTPS server: a key pair made here at configure time
# (never committed), an endpoint on loopback, and an update client that
# trusts the CA the suite writes at test time. Included by executable.cmake.

set(update_e2e_dir ${CMAKE_CURRENT_BINARY_DIR}/update-e2e)
file(MAKE_DIRECTORY ${update_e2e_dir})
if(NOT EXISTS ${update_e2e_dir}/release.key)
  execute_process(
    COMMAND ${MINISIGN} -G -W -p ${update_e2e_dir}/release.pub -s ${update_e2e_dir}/release.key
    RESULT_VARIABLE made OUTPUT_QUIET ERROR_VARIABLE why)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "cannot make the update test key pair: ${why}")
  endif()
endif()
execute_process(COMMAND base64 -w0 ${update_e2e_dir}/release.pub
  OUTPUT_VARIABLE update_e2e_pubkey OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# The endpoint is built in, so its port is fixed: one per build folder, below
# the range the system hands out for outgoing connections.
string(MD5 update_e2e_port_hash "${CMAKE_CURRENT_BINARY_DIR}")
string(SUBSTRING "${update_e2e_port_hash}" 0 3 update_e2e_port_hex)
math(EXPR update_e2e_port_default "22000 + 0x${update_e2e_port_hex} % 2000")
set(BRIMHALE_UPDATE_E2E_PORT ${update_e2e_port_default} CACHE STRING "Loopback port of the desktop suite's update server")
if(BRIMHALE_UPDATE_E2E_PORT GREATER_EQUAL 32768)
  set(BRIMHALE_UPDATE_E2E_PORT ${update_e2e_port_default} CACHE STRING "Loopback port of the desktop suite's update server"
      FORCE)
endif()
brimhale_add_embedded_context(brimhale_context_update_e2e DIST ${CMAKE_CURRENT_SOURCE_DIR}/../dist
  UPDATER_ENDPOINT "https://localhost:${BRIMHALE_UPDATE_E2E_PORT}/latest.json"
  UPDATER_PUBKEY "${update_e2e_pubkey}")
brimhale_add_updater_transport(brimhale_updater_transport_update_e2e EXTRA_CA_FILE ${update_e2e_dir}/ca.pem)
add_executable(brimhale-os-update-e2e src/platform/gtk/gtk.automation_main.cpp)
target_compile_definitions(brimhale-os-update-e2e PRIVATE BRIMHALE_AUTOMATION)
target_link_libraries(brimhale-os-update-e2e PRIVATE brimhale_shell_platform_automation brimhale_context_update_e2e
  brimhale_updater_transport_update_e2e PkgConfig::SHELL_PLATFORM)

# What the suite's update flow reads: where the build and its files are.
file(GENERATE OUTPUT ${update_e2e_dir}/settings.json CONTENT "{
  \"executable\": \"$<TARGET_FILE:brimhale-os-update-e2e>\",
  \"port\": ${BRIMHALE_UPDATE_E2E_PORT},
  \"caFile\": \"${update_e2e_dir}/ca.pem\",
  \"secretKey\": \"${update_e2e_dir}/release.key\",
  \"publicKey\": \"${update_e2e_dir}/release.pub\"
}
")

# The shipped executable trusts no test CA; the test build does (so the
# check can tell them apart).
add_test(NAME shell-shipped-build-trusts-no-test-ca
  COMMAND sh -c "! grep -qF \"$1\" \"$2\" && grep -qF \"$1\" \"$3\"" sh
          ${update_e2e_dir}/ca.pem $<TARGET_FILE:brimhale-os> $<TARGET_FILE:brimhale-os-update-e2e>)
