# brimhale_add_embedded_context(<target> DIST <dir>
#     [UPDATER_ENDPOINT <url>] [UPDATER_PUBKEY <base64>] [IDENTIFIER <id>]
#     [CONFIG <folder>])
#
# A static library providing embedded_asset_table() for the files of <dir> and
# build_generated_context() with this build's configuration and grant table.
# Its sources are generated at build time and regenerated when a file in <dir>
# or in the configuration folder (shell/config/ unless CONFIG names another)
# or the icon changes. The default window icon is the 32-pixel image of
# cmake/icons.cmake, the one the executable's icon group lists first.

set(BRIMHALE_IDENTIFIER "com.brimhale.console" CACHE STRING "Application identifier (names the user's data folders)")
set(BRIMHALE_UPDATER_ENDPOINT "https://updates.brimhale.com/app/latest.json"
    CACHE STRING "Release manifest address of the update facility")
set(BRIMHALE_UPDATER_PUBKEY
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEVDM0FCNzc4RTc0MzhDMUQKUldRZGpFUG5lTGM2N0IrU1FWQSt2N2NtZC9xYXQ2citveUNRSFJIWFR2aWwxVDlRT3pYcnUyUUQK"
    CACHE STRING "Public key (base64 of the public-key file) that release signatures are checked against")

cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH BRIMHALE_SHELL_SOURCE_DIR)
include(${CMAKE_CURRENT_LIST_DIR}/icons.cmake)

function(brimhale_add_embedded_context target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DIST;UPDATER_ENDPOINT;UPDATER_PUBKEY;IDENTIFIER;CONFIG" "")
  if(NOT ARG_DIST)
    message(FATAL_ERROR "brimhale_add_embedded_context(${target}): DIST is required")
  endif()
  foreach(setting IDENTIFIER UPDATER_ENDPOINT UPDATER_PUBKEY)
    if(NOT DEFINED ARG_${setting})
      set(ARG_${setting} "${BRIMHALE_${setting}}")
    endif()
  endforeach()

  cmake_path(ABSOLUTE_PATH ARG_DIST NORMALIZE)
  set(shell_dir "${BRIMHALE_SHELL_SOURCE_DIR}")
  set(config_dir "${shell_dir}/config")
  if(ARG_CONFIG)
    cmake_path(ABSOLUTE_PATH ARG_CONFIG NORMALIZE OUTPUT_VARIABLE config_dir)
  endif()
  set(icon "${BRIMHALE_ICON_DIR}/icon-32.png")
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/generated/${target}")
  file(MAKE_DIRECTORY "${out_dir}")

  file(GLOB_RECURSE dist_files CONFIGURE_DEPENDS "${ARG_DIST}/*")
  file(GLOB_RECURSE config_files CONFIGURE_DEPENDS "${config_dir}/*.json")

  add_custom_command(
    OUTPUT "${out_dir}/embedded_assets.cpp"
    COMMAND brimhale-embed-assets "${ARG_DIST}" "${out_dir}/embedded_assets.cpp"
    DEPENDS brimhale-embed-assets ${dist_files}
    COMMENT "Embedding the files of ${ARG_DIST}"
    VERBATIM)
  add_custom_command(
    OUTPUT "${out_dir}/compiled_values.cpp"
    COMMAND brimhale-generate-context "${config_dir}" "${icon}" "${ARG_IDENTIFIER}" "${ARG_UPDATER_ENDPOINT}"
            "${ARG_UPDATER_PUBKEY}" "${out_dir}/compiled_values.cpp"
    DEPENDS brimhale-generate-context ${config_files} "${icon}"
    COMMENT "Compiling the configuration and grants for ${target}"
    VERBATIM)

  add_library(${target} STATIC
    "${out_dir}/embedded_assets.cpp"
    "${out_dir}/compiled_values.cpp"
    "${shell_dir}/src/context/build_generated_context.cpp")
  target_link_libraries(${target} PUBLIC brimhale_shell_core)
  add_dependencies(${target} brimhale_icon_images)
endfunction()
