# The Linux form of the application's picture: `make install` puts the
# executable, a desktop entry and the hicolor icon sizes under PREFIX. The
# entry and the icons are named by the application identifier.

file(READ ${BRIMHALE_SHELL_SOURCE_DIR}/config/app.json app_json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRIMHALE_SHELL_SOURCE_DIR}/config/app.json)
string(JSON BRIMHALE_APP_NAME GET "${app_json}" appName)
string(JSON BRIMHALE_DESCRIPTION GET "${app_json}" packageInfo description)
set(desktop_entry ${CMAKE_BINARY_DIR}/desktop/${BRIMHALE_IDENTIFIER}.desktop)
configure_file(${BRIMHALE_SHELL_SOURCE_DIR}/desktop/brimhale-os.desktop.in ${desktop_entry} @ONLY)

include(GNUInstallDirs)
install(TARGETS brimhale-os RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS BRIMHALE_ICON_SIZES)
  install(FILES ${BRIMHALE_ICON_DIR}/icon-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${BRIMHALE_IDENTIFIER}.png)
endforeach()

# What an installation holds, installed into a folder of the build.
list(JOIN BRIMHALE_ICON_SIZES " " icon_sizes)
add_test(NAME desktop-install
  COMMAND ${BRIMHALE_SHELL_SOURCE_DIR}/desktop/check-install.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
          ${CMAKE_BINARY_DIR}/install-test ${BRIMHALE_IDENTIFIER} "${icon_sizes}")
