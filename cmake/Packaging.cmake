# The Debian package quorlin_<version>-<release>_<arch>.deb, made by `cpack -G DEB` in a tree
# configured with CMAKE_INSTALL_PREFIX=/usr (tools/package.sh does both). It holds whatever the
# install rules install, plus the Debian documents of the component "deb", which a plain
# `cmake --install` leaves out.
set(QUORLIN_DEBIAN_RELEASE 1)
set(QUORLIN_DEBIAN_VERSION ${PROJECT_VERSION}-${QUORLIN_DEBIAN_RELEASE})
set(QUORLIN_MAINTAINER "Velmoran Tarvelin Developers <quorlin@velmoran.example.org>")
set(QUORLIN_HOMEPAGE "https://velmoran.example.org/quorlin/")

set(debian_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${debian_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${debian_dir}/changelog.Debian.gz
  COMMAND gzip -9 -n -c changelog > changelog.Debian.gz
  WORKING_DIRECTORY ${debian_dir}
  DEPENDS ${debian_dir}/changelog)
add_custom_target(debian_documents ALL DEPENDS ${debian_dir}/changelog.Debian.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${debian_dir}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorlin)
set(CPACK_PACKAGE_VENDOR Velmoran)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUORLIN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch converter from Targa images to JPEG, PNG, TIFF, WebP and more")
set(CPACK_PACKAGE_DESCRIPTION
  "Velmoran Tarvelin reads Truevision Targa images and writes them as JPEG files,
or as PNG, TIFF, WebP, GIF, BMP, JPEG 2000, OpenEXR and other formats, one
file, a list of files or a whole folder tree at a time. On the way it can
rotate, resize and flip the images, adjust brightness, contrast and gamma,
invert them, turn them grey or black and white, paint frames and stamp text or
picture watermarks. Output names come from a mask with placeholders.")
set(CPACK_STRIP_FILES ON)
# Everything the install rules install by default, then the Debian documents.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};deb;/")

set(CPACK_DEBIAN_PACKAGE_NAME quorlin)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORLIN_DEBIAN_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUORLIN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUORLIN_HOMEPAGE})
# Libraries through dpkg-shlibdeps; the watermark's fonts and fontconfig's configuration by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-liberation, fonts-dejavu-core")
# Qt's own dialogs and buttons in the window's language; the window works without them in English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
