# SPDX-License-Identifier: MIT
# The manual page: the template's version, date and paths from the
# configuration, its synopsis, options and exit statuses from the program's
# own table. Installed compressed, as Debian has it.
add_executable(vokar_make_manual ${CMAKE_CURRENT_LIST_DIR}/tools/make_manual.cpp)
vokar_wiring(vokar_make_manual)
target_link_libraries(vokar_make_manual PRIVATE vokar_cli)

set(man_dir ${CMAKE_BINARY_DIR}/man)
configure_file(${CMAKE_SOURCE_DIR}/data/vokar.6.in ${man_dir}/vokar.6.in @ONLY)
add_custom_command(OUTPUT ${man_dir}/vokar.6
                   COMMAND vokar_make_manual man ${man_dir}/vokar.6.in ${man_dir}/vokar.6
                   DEPENDS vokar_make_manual ${man_dir}/vokar.6.in
                   COMMENT "Writing the manual page" VERBATIM)
find_program(VOKAR_GZIP gzip)
if(VOKAR_GZIP)
  set(VOKAR_MAN ${man_dir}/vokar.6.gz)
  # -n: no name or time stamp inside, so that every build gives the same bytes.
  add_custom_command(OUTPUT ${VOKAR_MAN} COMMAND ${VOKAR_GZIP} -9nkf ${man_dir}/vokar.6
                     DEPENDS ${man_dir}/vokar.6 VERBATIM)
else()
  set(VOKAR_MAN ${man_dir}/vokar.6)
endif()
add_custom_target(vokar_man ALL DEPENDS ${VOKAR_MAN})
install(FILES ${VOKAR_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
