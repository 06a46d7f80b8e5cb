# The Debian package of the installed suite: `cpack -G DEB` in a build tree
# makes vandoral_<version>_<architecture>.deb from the installation rules.
# Its run-time dependencies are those of the libraries the programs link,
# found by dpkg-shlibdeps (from dpkg-dev), and the fonts the platform layer
# draws with; xdg-open shows help pages and links.
set(CPACK_PACKAGE_NAME vandoral)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vandoral")
set(CPACK_PACKAGE_CONTACT "The Vandoral suite's developers <vandoral@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "desktop suite: image and drawing editor, mail and news client, FTP client")
set(CPACK_PACKAGE_DESCRIPTION
  "Vellumix, an image and vector drawing editor with its Levels filter; Parlec, a mail and\n\
news client with its data converter; Drovi, an FTP client; and TessalineConfig, the\n\
settings tool of their toolkit.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the suite's own libraries in the package itself (a
# folder of the package's staging tree).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS usr/${SUITE_INSTALL_LIB})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# Drovi unpacks zip archives with unzip; a signature can end with a fortune.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "unzip, fortune-mod")
set(CPACK_GENERATOR DEB)
include(CPack)
