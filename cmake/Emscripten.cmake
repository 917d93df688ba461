# SPDX-License-Identifier: MIT
# The browser build (emcmake cmake): no SDL or FreeType there, so the window,
# terminal and audio frontends stay out; the simulator becomes a program for
# node and the page is one more frontend (src/frontends/web).

set(VOKAR_FRONTENDS OFF CACHE BOOL "" FORCE)
set(BUILD_TESTING OFF CACHE BOOL "" FORCE)
# C++ exceptions carry the game's trap jumps and its end; they must cross the
# page's asynchronous waits, which only the JavaScript-based form does.
add_compile_options(-fexceptions
                    "SHELL:-include ${CMAKE_SOURCE_DIR}/src/frontends/web/compat/BitCast.h")
add_link_options(-fexceptions)
# Optimised for size: the page is fetched on every first visit, and nothing in
# the game is heavy enough for speed to tell (the search is 864 tries).
add_compile_options(-Oz)
add_link_options(-Oz)
set(CMAKE_EXECUTABLE_SUFFIX ".js")
