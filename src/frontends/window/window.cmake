# SPDX-License-Identifier: MIT
# The window frontend's icon and install files.

# The desktop entry starts the program by its full path, which is known only
# at install time (`cmake --install --prefix` may change the prefix), so that
# it works where the games folder is not in PATH.
install(CODE "
  set(games \"${VOKAR_INSTALL_GAMESDIR}\")
  cmake_path(ABSOLUTE_PATH games BASE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}\" NORMALIZE)
  set(VOKAR_EXEC \"\${games}/vokar\")
  configure_file(\"${CMAKE_SOURCE_DIR}/data/vokar.desktop.in\"
                 \"${CMAKE_BINARY_DIR}/install/vokar.desktop\" @ONLY)")
install(FILES ${CMAKE_BINARY_DIR}/install/vokar.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon is drawn from the font's glyphs, so it needs the font at build time.
if(EXISTS ${VOKAR_EGA_FONT})
  add_executable(vokar_icon ${CMAKE_CURRENT_LIST_DIR}/tools/make_icon.cpp)
  vokar_wiring(vokar_icon)
  # The PNG files the build draws.
  pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
  add_library(vokar_png STATIC ${CMAKE_CURRENT_LIST_DIR}/tools/PngWriter.cpp)
  vokar_wiring(vokar_png)
  target_link_libraries(vokar_png PUBLIC PkgConfig::ZLIB)
  target_link_libraries(vokar_icon PRIVATE vokar_png vokar_window)
  # One drawing for each size the desktop asks for, so that each is sharp.
  set(icons)
  foreach(size 16 24 32 48 64 128 256)
    set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/vokar.png)
    add_custom_command(OUTPUT ${icon}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
                       COMMAND vokar_icon --size ${size} ${icon}
                       DEPENDS vokar_icon VERBATIM)
    list(APPEND icons ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(vokar_icon_png ALL DEPENDS ${icons} COMMENT "Drawing the icons from the EGA font")

  # The software centres' screenshots: a scripted game in the simulator,
  # its dumps drawn as the window draws the screen.
  add_executable(vokar_screenshots ${CMAKE_CURRENT_LIST_DIR}/tools/make_screenshots.cpp)
  vokar_wiring(vokar_screenshots)
  target_link_libraries(vokar_screenshots PRIVATE vokar_png vokar_window)
  set(shots ${CMAKE_BINARY_DIR}/screenshots)
  set(script ${CMAKE_SOURCE_DIR}/data/screenshots.script)
  add_custom_command(OUTPUT ${shots}/vokar-1.png ${shots}/vokar-2.png ${shots}/vokar-3.png
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${shots}
                     COMMAND vokar --script ${script} > ${shots}/dumps.txt
                     COMMAND vokar_screenshots ${shots}/dumps.txt ${shots}/vokar
                     DEPENDS vokar vokar_screenshots ${script}
                     COMMENT "Taking the screenshots")
  add_custom_target(vokar_screenshot_png ALL DEPENDS ${shots}/vokar-1.png)
else()
  message(STATUS "No ${VOKAR_EGA_FONT} (Debian package ${VOKAR_EGA_FONT_PACKAGE}): no icon")
endif()
