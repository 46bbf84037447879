# Install rules and the Debian package. `cmake --install` puts the binary, the desktop entry, the
# AppStream metadata, the icons (hicolor theme) and the third-party licences where a Linux desktop
# looks for them under the prefix; `cpack` turns the same tree into a .deb (scripts/package).
# Included from the top level after add_subdirectory(src), so the targets and the licence list
# exist.
include(GNUInstallDirs)

set(QUARNEL_APP_ID app.quarnel.Quarnel)
# Date of the release the project version names, for the AppStream metadata: bump both together.
set(QUARNEL_RELEASE_DATE 2026-12-17)

set(_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS quarnel
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    BUNDLE DESTINATION .)

if(UNIX AND NOT APPLE)
    install(FILES ${_packaging_dir}/linux/${QUARNEL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

    configure_file(${_packaging_dir}/linux/${QUARNEL_APP_ID}.metainfo.xml.in
        ${CMAKE_BINARY_DIR}/packaging/${QUARNEL_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/${QUARNEL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    foreach(_size IN ITEMS 16 24 32 48 64 128 256 512)
        install(FILES ${_packaging_dir}/icons/quarnel-${_size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
            RENAME ${QUARNEL_APP_ID}.png)
    endforeach()
    install(FILES ${_packaging_dir}/icons/quarnel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${QUARNEL_APP_ID}.svg)
endif()

# The licences of what the app embeds, named like the copies the app shows (package name with "/"
# as "-"). The package check reads the list of names from the build tree.
get_property(_licenses GLOBAL PROPERTY QUARNEL_THIRD_PARTY_LICENSES)
set(_license_names)
foreach(_file IN LISTS _licenses)
    if(_file MATCHES "node_modules/(.+)/[^/]+$")
        string(REPLACE "/" "-" _name "${CMAKE_MATCH_1}")
        set(_name "${_name}.txt")
    else()
        get_filename_component(_name "${_file}" NAME)
    endif()
    install(FILES ${_file} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quarnel/third-party RENAME ${_name})
    list(APPEND _license_names ${_name})
endforeach()
list(JOIN _license_names "\n" _license_names)
file(WRITE ${CMAKE_BINARY_DIR}/packaging/third-party-licenses.txt "${_license_names}\n")

# The Debian package. Depends: what dpkg-shlibdeps finds from the linked libraries, plus what the
# app loads at run time that the linker cannot see (each one checked by scripts/check-package):
#   libqt6webenginecore6-bin   QtWebEngineProcess, the web engine's helper process
#   libqt6webengine6-data      the web engine's resource packs and locales
#   libqt6svg6                 the SVG image and icon engine plugins (SVG logos, icons)
#   libsecret-1-0              QtKeychain opens it at run time to reach the Secret Service
#   libqt6sql6-sqlite          Qt's SQLite driver plugin, which keeps the analysis library
#   ca-certificates            the system CA bundle Qt's TLS backend verifies the API host with
#   fonts-noto-cjk             Simplified Chinese glyphs for the interface and the analysis
#   fonts-noto-color-emoji     the emoji in the interface's texts
# A credential store is only recommended (without one the key lasts for the run only), as is the
# native Wayland platform plugin (without it Qt runs through XWayland).
set(QUARNEL_PACKAGE_MAINTAINER "Quarnel maintainers <maintainers@quarnel.app>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarnel)
set(CPACK_PACKAGE_VENDOR Quarnel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browse revenue-verified startups with a local AI analyst")
# One line of the long description per element, at most 80 characters each.
set(_description
    "Quarnel lists small, revenue-verified internet businesses from the TrustMRR"
    "REST API, with your own API key: filtered by their revenue over the last 30"
    "days, page by page, or one startup looked up by its slug. For the startup you"
    "pick, a model on your own Ollama server writes a business analysis, streamed"
    "and rendered live as Markdown, ready to copy."
    "."
    "The interface is in Simplified Chinese or English; the analysis is written in"
    "Chinese or English.")
list(JOIN _description "\n" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_CONTACT "${QUARNEL_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUARNEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6webenginecore6-bin, libqt6webengine6-data, libqt6svg6, libsecret-1-0, libqt6sql6-sqlite, \
ca-certificates, fonts-noto-cjk, fonts-noto-color-emoji")
# Qt's own translations put its standard dialogs into Chinese; without them they stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, qt6-wayland, qt6-translations-l10n")

include(CPack)
