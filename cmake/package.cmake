# The Debian package: `cpack -G DEB` in the build folder writes mulan_<version>_<arch>.deb.
# Installed, the program lives in /usr/bin and keeps each user's shop in ~/.local/share/mulan.
set(CPACK_PACKAGE_NAME mulan)
set(CPACK_PACKAGE_VENDOR "沐岚美容")
set(CPACK_PACKAGE_CONTACT "Mulan maintainers <maintainers@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "沐岚美容会员管理系统 - beauty salon membership and checkout")
# One string: set() with several would join them with ";".
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Member cards, deposits and recharges, prepaid service counts, checkout against balance or counts, "
    "points, appointments, SMS and reports for a beauty salon. Simplified Chinese user interface; "
    "SQLite in the user's data folder, or a shared PostgreSQL server for several counters.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY mulan)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared libraries are found by dpkg-shlibdeps; the plug-ins Qt loads at run time (SQLite driver,
# SVG icons, the X11 platform), the Chinese fonts and pg_dump (backups of a shared server) are
# named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6svg6, qt6-qpa-plugins, fonts-noto-cjk | fonts-wqy-microhei, xdg-utils, postgresql-client")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
