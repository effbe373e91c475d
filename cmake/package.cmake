# The Debian package: `cmake --build <dir> --target package` writes kova-desktop_<version>_<arch>.deb.
# The program goes to /usr/bin; the desktop entry and the hicolor icons, written by the same code
# the program uses for its per-user copies, go to /usr/share, so the program finds them and writes
# no per-user copies.
set(KOVA_PACKAGE_PREFIX /usr)
set(KOVA_PACKAGE_MAINTAINER "Kova Desktop developers <desktop@kova.example.com>" CACHE STRING
  "The Debian package's maintainer, as \"Name <address>\"")
set(KOVA_PACKAGE_SHARE ${CMAKE_BINARY_DIR}/package-share)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

add_executable(write_desktop_files ${CMAKE_SOURCE_DIR}/cmake/write_desktop_files.cpp)
target_link_libraries(write_desktop_files PRIVATE kova_core)
add_custom_command(
  OUTPUT ${KOVA_PACKAGE_SHARE}/applications/com.kova.desktop.desktop
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVA_PACKAGE_SHARE}
  COMMAND write_desktop_files ${KOVA_PACKAGE_SHARE} ${KOVA_PACKAGE_PREFIX}/bin/kova-desktop
  DEPENDS write_desktop_files
  COMMENT "Writing the packaged desktop entry and icons"
  VERBATIM)

# A native package (no Debian revision) names its changelog changelog.gz, compressed without a time
# stamp so equal inputs give equal packages.
set(KOVA_PACKAGE_DOC ${CMAKE_BINARY_DIR}/package-doc)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${KOVA_PACKAGE_DOC}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/kova-desktop.1.in ${KOVA_PACKAGE_DOC}/kova-desktop.1 @ONLY)
foreach(page changelog kova-desktop.1)
  add_custom_command(
    OUTPUT ${KOVA_PACKAGE_DOC}/${page}.gz
    COMMAND gzip -9nkf ${KOVA_PACKAGE_DOC}/${page}
    DEPENDS ${KOVA_PACKAGE_DOC}/${page}
    VERBATIM)
endforeach()
add_custom_target(package_files ALL DEPENDS
  ${KOVA_PACKAGE_SHARE}/applications/com.kova.desktop.desktop ${KOVA_PACKAGE_DOC}/changelog.gz
  ${KOVA_PACKAGE_DOC}/kova-desktop.1.gz)

install(TARGETS kova-desktop RUNTIME DESTINATION bin)
install(DIRECTORY ${KOVA_PACKAGE_SHARE}/ DESTINATION share)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${KOVA_PACKAGE_DOC}/changelog.gz
  DESTINATION share/doc/kova-desktop)
install(FILES ${KOVA_PACKAGE_DOC}/kova-desktop.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kova-desktop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${KOVA_PACKAGE_PREFIX})
set(CPACK_PACKAGE_CONTACT "${KOVA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the Kova customer-service workspace")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Agents answer customers who write through LINE, Facebook, Instagram and a web\nchat widget: chats, customers, tasks and memos, with a tray icon, a launcher\nbadge, notifications and a local database of the team's data.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the linked libraries: colour emoji in chats, and the Secret Service client the sign-in keeps
# its key with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-color-emoji, libsecret-1-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | keepassxc")
set(CPACK_STRIP_FILES ON)
include(CPack)
