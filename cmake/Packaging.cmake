# SPDX-License-Identifier: MIT
# The Debian package:
#   cmake --preset package && cmake --build --preset package && cpack --preset deb
# builds vokar_VERSION_ARCH.deb in build-package/: the game in /usr/games,
# its manual page, desktop entry and icon, the copyright and changelog, with
# the shared libraries' packages found by dpkg-shlibdeps and the font's
# package named.

set(VOKAR_PACKAGE_MAINTAINER "VOKAR developers <vokar@example.org>" CACHE STRING
    "The Maintainer field of the Debian package")

# The release's entry in the changelog carries the release's date, so that
# every build of one release gives the same package.
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" date_ok "${VOKAR_RELEASE_DATE}")
if(NOT date_ok)
  message(FATAL_ERROR "VOKAR_RELEASE_DATE '${VOKAR_RELEASE_DATE}' is not YYYY-MM-DD")
endif()
math(EXPR year "${CMAKE_MATCH_1}")
math(EXPR month "${CMAKE_MATCH_2}")
math(EXPR day "${CMAKE_MATCH_3}")
# The day of the week (Sakamoto's method), for the changelog's RFC 2822 date.
set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR m0 "${month} - 1")
list(GET offsets ${m0} offset)
set(y ${year})
if(month LESS 3)
  math(EXPR y "${year} - 1")
endif()
math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
set(weekdays Sun Mon Tue Wed Thu Fri Sat)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET weekdays ${weekday} weekday_name)
list(GET months ${m0} month_name)
math(EXPR day2 "${day} + 100")
string(SUBSTRING ${day2} 1 2 day2)
set(VOKAR_PACKAGE_DATE "${weekday_name}, ${day2} ${month_name} ${year} 00:00:00 +0000")
set(doc ${CMAKE_BINARY_DIR}/package)
configure_file(${CMAKE_SOURCE_DIR}/data/package/changelog.in ${doc}/changelog @ONLY)

# The software centres' metainfo (its id and screenshots' place are set in
# the top CMakeLists.txt).
# Its releases come from the changelog: each entry's version, date and items.
file(STRINGS ${doc}/changelog changelog)
macro(vokar_metainfo_item)
  if(item)
    string(REPLACE "&" "&amp;" item "${item}")
    string(REPLACE "<" "&lt;" item "${item}")
    string(REPLACE ">" "&gt;" item "${item}")
    string(APPEND items "          <li>${item}</li>\n")
  endif()
endmacro()
set(VOKAR_METAINFO_RELEASES "")
set(items "")
set(item "")
foreach(line IN LISTS changelog)
  if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\)")
    set(version ${CMAKE_MATCH_1})
  elseif(line MATCHES "^  \\* (.*)$")
    vokar_metainfo_item()
    set(item "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^    +(.*)$")
    string(APPEND item " ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ -- .*  [A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9]+) ")
    vokar_metainfo_item()
    list(FIND months ${CMAKE_MATCH_2} m)
    math(EXPR m "${m} + 101")
    string(SUBSTRING ${m} 1 2 mm)
    math(EXPR d "${CMAKE_MATCH_1} + 100")
    string(SUBSTRING ${d} 1 2 dd)
    string(APPEND VOKAR_METAINFO_RELEASES
           "    <release version=\"${version}\" date=\"${CMAKE_MATCH_3}-${mm}-${dd}\">\n"
           "      <description>\n        <ul>\n${items}        </ul>\n      </description>\n"
           "    </release>\n")
    set(items "")
    set(item "")
  endif()
endforeach()
set(VOKAR_METAINFO ${CMAKE_BINARY_DIR}/install/${VOKAR_APP_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/data/vokar.metainfo.xml.in ${VOKAR_METAINFO} @ONLY)
install(FILES ${VOKAR_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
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
