# What `cmake --install` puts where (any prefix, DESTDIR too), and the Debian package that
# `make package` builds from the same tree with CPack.

# Where the project is published: the metainfo's links. The id is reverse-DNS of a domain the
# project holds; the reserved ".example" ones stand until it has one.
set(TOLVANE_APP_ID "example.tolvane.Tolvane" CACHE STRING "AppStream id of the application")
set(TOLVANE_HOMEPAGE "https://tolvane.example/" CACHE STRING "The project's home page")
set(TOLVANE_SCREENSHOT_URL "https://tolvane.example/screenshots/vocabulary-page0.png"
    CACHE STRING "The address of the metainfo's screenshot (docs/screenshots/vocabulary-page0.png)")

configure_file(data/tolvane.metainfo.xml.in ${TOLVANE_APP_ID}.metainfo.xml @ONLY)

# The manual page and the Debian changelog are installed compressed, as Debian ships them:
# gzip -9n keeps the bytes the same from one build to the next.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(TOLVANE_GZIPPED)
foreach(source packaging/tolvane.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/${source} > ${name}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND TOLVANE_GZIPPED ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(tolvane_docs ALL DEPENDS ${TOLVANE_GZIPPED})

install(TARGETS tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/tolvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${TOLVANE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/tolvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tolvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolvane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tolvane maintainers <maintainers@users.noreply.c-seed-196e09e3.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vocabulary trainer with a quiz, task reminders and a notebook")
set(CPACK_PACKAGE_DESCRIPTION
    "Tolvane is a small program for language learners: a multilingual\n"
    "vocabulary with a quiz that asks the weakest words first, dated task\n"
    "reminders with a red warning window, and a notebook, all opened from\n"
    "a small launcher window. Every word belongs to one language and is\n"
    "linked to its equivalents in the others.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TOLVANE_HOMEPAGE})
# The libraries come from dpkg-shlibdeps; the X11 platform plugin is loaded, not linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Words are spoken where the desktop's speech service is there; Tolvane runs without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-speech-speechd-plugin, speech-dispatcher, speech-dispatcher-espeak-ng, espeak-ng")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
