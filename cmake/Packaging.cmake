# A Debian package of everything `cmake --install` puts in place:
#   cmake --build build && (cd build && cpack -G DEB)
# The shared-library dependencies are read off the binaries by dpkg-shlibdeps;
# the plugins and fonts Qt loads at run time are named here.
set(CPACK_PACKAGE_NAME sketchloom)
set(CPACK_PACKAGE_VENDOR "Sketchloom")
set(CPACK_PACKAGE_CONTACT "Sketchloom developers <developers@sketchloom.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Trace bitmap images into clean vector artwork")
set(CPACK_PACKAGE_DESCRIPTION
  "Sketchloom traces flat icons, logos and pixel art into layers of flat colour made of closed
outlines of lines and cubic Beziers, and writes SVG, PDF, SwiftUI, Android VectorDrawable,
React components and Xcode image sets. It has a window and the command sketchloom-convert.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
