# Install layout and the Debian package.
#   bin/                      vtan-manager, vtan-cli, vtan-sim, updex
#   share/vtan-manager/       translation catalogues (searched after the
#                             executable's own folder)
#   share/applications/, share/icons/hicolor/, share/metainfo/, share/man/man1/
# The desktop entry and AppStream metadata carry the reverse-DNS component id;
# the icon keeps the executable's name.
set(VTAN_APP_ID ru.vtan.manager)
set(VTAN_ICON vtan-manager)

install(TARGETS vtan-manager vtan-cli updex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET vtan-sim)
  install(TARGETS vtan-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(VTAN_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/vtan-manager)
install(FILES ${CMAKE_BINARY_DIR}/qttranslationswitch_ru.qm ${VTAN_QT_QM_FILES}
        DESTINATION ${VTAN_INSTALL_DATADIR})
install(FILES ${CMAKE_BINARY_DIR}/vtan_translations/qtupdexdialog_ru.qm
        DESTINATION ${VTAN_INSTALL_DATADIR}/vtan_translations)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/${VTAN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${VTAN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The window icon, as drawn and at the size it is rendered for the window.
install(FILES ${CMAKE_SOURCE_DIR}/images/src/017.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VTAN_ICON}.svg)
install(FILES ${CMAKE_SOURCE_DIR}/images/images/017.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME ${VTAN_ICON}.png)

# Manual pages, compressed as Debian keeps them.
find_program(VTAN_GZIP gzip REQUIRED)
set(VTAN_MAN_PAGES)
foreach(page vtan-manager vtan-cli vtan-sim updex)
  set(src ${CMAKE_CURRENT_LIST_DIR}/man/${page}.1)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${VTAN_GZIP} -9nc ${src} > ${out}
    DEPENDS ${src} VERBATIM)
  list(APPEND VTAN_MAN_PAGES ${out})
endforeach()
add_custom_target(vtan_man_pages ALL DEPENDS ${VTAN_MAN_PAGES})
install(FILES ${VTAN_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# cpack -G DEB (run in the build folder) makes vtan-manager_<version>_<arch>.deb.
# The library dependencies come from the built binaries (dpkg-shlibdeps); only
# what no binary links to is named here: Qt 6 keeps its platform plugins in a
# package of their own.
set(CPACK_PACKAGE_NAME vtan-manager)
set(CPACK_PACKAGE_VENDOR "V-TAN")
set(CPACK_PACKAGE_CONTACT "V-TAN Manager developers <vtan-manager@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service and configuration tool for the V-TAN-100 genset controller")
set(CPACK_PACKAGE_DESCRIPTION
  "V-TAN Manager reads, edits, verifies and writes the settings of the V-TAN-100 diesel generator set controller over its Modbus RTU serial line, keeps them in settings files, reads the event and alarm logs and counters, shows live measurements and updates the controller's firmware. The package also holds the command-line tool vtan-cli, the controller simulator vtan-sim and the update utility updex.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
# The settings archive opens its database through Qt's SQLite driver, a
# plugin loaded at run time that the library dependencies do not name.
if(VTAN_QT6)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5sql5-sqlite")
endif()
# vtan-sim --pty runs socat.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "socat")
include(CPack)
