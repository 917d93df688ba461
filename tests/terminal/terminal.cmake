# The terminal frontend's tmux tests: each tests/terminal/*.sh plays the real
# game in a tmux pane (77, skipped, where tmux is missing).
file(GLOB vokar_terminal_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/terminal/*.sh)
foreach(script ${vokar_terminal_scripts})
  get_filename_component(case ${script} NAME_WE)
  add_test(NAME terminal.${case} COMMAND ${script} $<TARGET_FILE:vokar>)
  # Timing-sensitive: count as two jobs so a small machine runs them alone.
  set_tests_properties(terminal.${case} PROPERTIES LABELS terminal SKIP_RETURN_CODE 77 TIMEOUT 300
                                                   PROCESSORS 2)
endforeach()
