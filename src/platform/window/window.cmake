# The window frontend's icon, its test under a virtual X server and its
# install files. Included from the top-level CMakeLists.txt.

set(VOKAR_EGA_FONT /usr/share/fonts/pc/Px_IBM_EGA8.ttf)

add_executable(window_shot_check ${CMAKE_SOURCE_DIR}/tests/window/tools/shot_check.cpp)
target_link_libraries(window_shot_check PRIVATE vokar_window)

add_test(NAME window.xvfb_game
         COMMAND ${CMAKE_SOURCE_DIR}/tests/window/xvfb_game.sh $<TARGET_FILE:vokar>
                 $<TARGET_FILE:window_shot_check>)
set_tests_properties(window.xvfb_game PROPERTIES SKIP_RETURN_CODE 77 LABELS window TIMEOUT 180
                                                  PROCESSORS 2)

install(FILES ${CMAKE_SOURCE_DIR}/data/vokar.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/data/vokar.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon is drawn from the font's glyphs, so it needs the font at build time.
if(EXISTS ${VOKAR_EGA_FONT})
  add_executable(vokar_icon ${CMAKE_CURRENT_LIST_DIR}/tools/make_icon.cpp)
  target_link_libraries(vokar_icon PRIVATE vokar_window)
  set(VOKAR_ICON ${CMAKE_BINARY_DIR}/vokar.png)
  add_custom_command(OUTPUT ${VOKAR_ICON} COMMAND vokar_icon ${VOKAR_ICON} DEPENDS vokar_icon
                     COMMENT "Drawing the icon from the EGA font" VERBATIM)
  add_custom_target(vokar_icon_png ALL DEPENDS ${VOKAR_ICON})
  install(FILES ${VOKAR_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
else()
  message(STATUS "No ${VOKAR_EGA_FONT} (Debian package fonts-pc): no icon")
endif()

# Figures: a bare SDL2 window for reference, a probe that watches windows from
# the X server's side, and a timed deal (bench/window_bench.sh runs them).
add_executable(window_bare ${CMAKE_SOURCE_DIR}/bench/window_bare.cpp)
target_link_libraries(window_bare PRIVATE PkgConfig::SDL2)
add_executable(window_deal_bench ${CMAKE_SOURCE_DIR}/bench/window_deal_bench.cpp)
target_link_libraries(window_deal_bench PRIVATE vokar_window vokar_game)
pkg_check_modules(X11 IMPORTED_TARGET x11)
if(X11_FOUND)
  add_executable(window_probe ${CMAKE_SOURCE_DIR}/bench/window_probe.cpp)
  target_link_libraries(window_probe PRIVATE PkgConfig::X11)
endif()
