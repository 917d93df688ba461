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
  target_link_libraries(vokar_icon PRIVATE vokar_window)
  set(VOKAR_ICON ${CMAKE_BINARY_DIR}/vokar.png)
  add_custom_command(OUTPUT ${VOKAR_ICON} COMMAND vokar_icon ${VOKAR_ICON} DEPENDS vokar_icon
                     COMMENT "Drawing the icon from the EGA font" VERBATIM)
  add_custom_target(vokar_icon_png ALL DEPENDS ${VOKAR_ICON})
  install(FILES ${VOKAR_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
else()
  message(STATUS "No ${VOKAR_EGA_FONT} (Debian package ${VOKAR_EGA_FONT_PACKAGE}): no icon")
endif()
