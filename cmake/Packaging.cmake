# The Debian package:
#   cmake --preset package && cmake --build --preset package && cpack --preset deb
# builds vokar_VERSION_ARCH.deb in build-package/: the game in /usr/games,
# its manual page, desktop entry and icon, the copyright and changelog, with
# the shared libraries' packages found by dpkg-shlibdeps and the font's
# package named.

set(VOKAR_PACKAGE_MAINTAINER "VOKAR developers <vokar@example.org>" CACHE STRING
    "The Maintainer field of the Debian package")

# The changelog's date: SOURCE_DATE_EPOCH where set, so that a rebuild gives
# the same package.
string(TIMESTAMP VOKAR_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(doc ${CMAKE_BINARY_DIR}/package)
configure_file(${CMAKE_SOURCE_DIR}/data/package/changelog.in ${doc}/changelog @ONLY)
find_program(VOKAR_GZIP gzip)
if(VOKAR_GZIP)
  add_custom_command(OUTPUT ${doc}/changelog.gz COMMAND ${VOKAR_GZIP} -9nkf ${doc}/changelog
                     DEPENDS ${doc}/changelog VERBATIM)
  add_custom_target(vokar_changelog ALL DEPENDS ${doc}/changelog.gz)
  install(FILES ${doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${doc}/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/data/package/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A stripped install also drops the compilers' notes, as Debian's own
# packaging does.
install(CODE "
  set(program \"${VOKAR_INSTALL_GAMESDIR}/vokar\")
  cmake_path(ABSOLUTE_PATH program BASE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}\" NORMALIZE)
  set(program \"\$ENV{DESTDIR}\${program}\")
  if(CMAKE_INSTALL_DO_STRIP AND EXISTS \"\${program}\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\${program}\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vokar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VOKAR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arithmetic game: in how many ways do four numbers make 24?")
set(CPACK_PACKAGE_DESCRIPTION
    "Four whole numbers are dealt. Say in how many ways they make 24 with
addition, subtraction, multiplication, division and brackets, each number
used once; then the computer tries 36 formula patterns on all 24 orders of
the numbers, prints every match and counts them. Square-wave tunes play
between the deals.

The game runs on its own 80 x 25 colour text screen, in a window or in a
terminal, and in a simulator that replays scripted sessions.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The font is read at run time, so no library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${VOKAR_EGA_FONT_PACKAGE})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
