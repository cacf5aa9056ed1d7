# The application's picture at every size the executable and the desktop
# need, made at build time from the one 256-pixel source. Sets
# BRIMHALE_ICON_DIR (icon-<size>.png and app.ico) and the target
# brimhale_icon_images that makes them.

if(TARGET brimhale-icon-images)
  return()
endif()

set(BRIMHALE_ICON_SOURCE "${BRIMHALE_SHELL_SOURCE_DIR}/icons/128x128@2x.png")
set(BRIMHALE_ICON_SIZES 16 24 32 48 64 256)
set(BRIMHALE_ICON_DIR "${CMAKE_BINARY_DIR}/icons")

add_executable(brimhale-icon-images "${BRIMHALE_SHELL_SOURCE_DIR}/tools/icon_images.cpp")
target_link_libraries(brimhale-icon-images PRIVATE PNG::PNG)

set(icon_outputs "${BRIMHALE_ICON_DIR}/app.ico")
foreach(size IN LISTS BRIMHALE_ICON_SIZES)
  list(APPEND icon_outputs "${BRIMHALE_ICON_DIR}/icon-${size}.png")
endforeach()
add_custom_command(
  OUTPUT ${icon_outputs}
  COMMAND brimhale-icon-images "${BRIMHALE_ICON_SOURCE}" "${BRIMHALE_ICON_DIR}"
  DEPENDS brimhale-icon-images "${BRIMHALE_ICON_SOURCE}"
  COMMENT "Drawing the icon images"
  VERBATIM)
add_custom_target(brimhale_icon_images DEPENDS ${icon_outputs})
