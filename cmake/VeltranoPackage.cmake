# The Debian package that `cpack` builds from the install rules (build/default: cpack -G DEB).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrano-helper)
set(CPACK_PACKAGE_VENDOR Veltrano)
set(CPACK_PACKAGE_CONTACT "Veltrano <support@veltrano.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.veltrano.com/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Save who read or clicked your Veltrano mailings")
set(CPACK_PACKAGE_DESCRIPTION "Veltrano Helper signs in to the Veltrano e-mail tracking service, \
lists your mailings and saves the recipients who read or clicked one of them to a plain text \
file. It can remember your user name, and your password in the system's credential store.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# The library dependencies (Qt, QtKeychain, SQLite) come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without a Secret Service the password is not remembered; without the Wayland plugin the window
# runs through XWayland, where the desktop cannot match it to its entry as well.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gnome-keyring | libkf5wallet-bin (>= 5.97) | keepassxc, qt6-wayland")

include(CPack)
