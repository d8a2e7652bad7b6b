# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# The Debian package. CPack packs whatever the install rules put under /usr,
# so every program and file that installs itself is in it.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME corvanel)
set(CPACK_PACKAGE_VENDOR "The Corvanel developers")
set(CPACK_PACKAGE_CONTACT "The Corvanel developers <corvanel@users.noreply.github.com>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "estimate a card-draw probability by simulation")
# CPack puts the summary line first and indents these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Corvanel's window asks, in a Japanese sentence with five number fields:
from a pool of N cards, three of which are called A, B and C, drawing n
times with replacement, in what share of cases do you get at least a
copies of A, b of B and c of C? It runs one trial every 10 ms, logs each
trial and keeps a running summary of trials, hits and their ratio.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without a Japanese face the labels overflow their fields.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-ipafont-gothic)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Man pages and the changelog are installed plain and gzipped for the package.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_docs.cmake)

# The release time is the build's, or SOURCE_DATE_EPOCH's where it is set.
string(TIMESTAMP CORVANEL_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${PROJECT_BINARY_DIR}/packaging/changelog
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})

include(CPack)
