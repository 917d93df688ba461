# SPDX-License-Identifier: MIT
# How every target of the project is built: the warnings and sanitizers as
# interface targets, and the layers, each of which sees only its own headers
# and those of the layers it may use.

set(VOKAR_GENERATED ${CMAKE_BINARY_DIR}/generated)

add_library(vokar_warnings INTERFACE)
target_compile_options(vokar_warnings INTERFACE -Wall -Wextra -Wpedantic
                                                $<$<BOOL:${VOKAR_WERROR}>:-Werror>)

add_library(vokar_instrument INTERFACE)
if(VOKAR_SANITIZE)
  target_compile_options(vokar_instrument INTERFACE -fsanitize=address,undefined
                                                    -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(vokar_instrument INTERFACE -fsanitize=address,undefined)
endif()
if(VOKAR_FUZZ)
  # Undefined behaviour halts the fuzzer as a crash does.
  target_compile_options(vokar_instrument INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                    -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(vokar_instrument INTERFACE -fsanitize=address,undefined)
endif()
if(VOKAR_TSAN)
  target_compile_options(vokar_instrument INTERFACE -fsanitize=thread)
  target_link_options(vokar_instrument INTERFACE -fsanitize=thread)
endif()

# The flags every target of ours gets.
function(vokar_defaults target)
  target_link_libraries(${target} PRIVATE vokar_warnings vokar_instrument)
endfunction()

# The layer rule is written once, as vokar_rule() calls (src/CMakeLists.txt):
#   vokar_rule(FOLDER [CORE] SEES dir ...)
# FOLDER (under src/) may include the headers of the folders SEES lists, its
# own among them. CORE marks the game's own layers, which may also include
# none of the system headers VOKAR_CORE_REFUSES lists. The calls fill a table
# under the build tree from which both the libraries' include paths and the
# include check (cmake/check_layers.sh, run before any layer compiles) are
# made.
set(VOKAR_LAYER_TABLE ${CMAKE_BINARY_DIR}/layers/rule.txt)
file(WRITE ${VOKAR_LAYER_TABLE} "# folder, core or -, the folders it may include from\n")

function(vokar_rule folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CORE" "" "SEES")
  set_property(GLOBAL PROPERTY VOKAR_SEES_${folder} ${arg_SEES})
  set(kind -)
  if(arg_CORE)
    set(kind core)
  endif()
  list(JOIN arg_SEES " " sees)
  file(APPEND ${VOKAR_LAYER_TABLE} "${folder} ${kind} ${sees}\n")
endfunction()

# vokar_core_refuses(header ...): the system headers no CORE folder may include.
function(vokar_core_refuses)
  list(JOIN ARGN " " refused)
  file(APPEND ${VOKAR_LAYER_TABLE} "refused ${refused}\n")
endfunction()

# The check of every include under src/ against the table; every layer
# waits for it, so a forbidden include stops the build with the rule it
# breaks.
function(vokar_layer_check)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h
       ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h.in)
  set(stamp ${CMAKE_BINARY_DIR}/layers/checked.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/check_layers.sh ${CMAKE_SOURCE_DIR}/src ${VOKAR_LAYER_TABLE}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/check_layers.sh ${VOKAR_LAYER_TABLE} ${sources}
    COMMENT "Checking every include against the layer rule" VERBATIM)
  add_custom_target(vokar_layer_check DEPENDS ${stamp})
endfunction()

# A folder of links under the build tree that holds only the source folders
# `target` may include, so that an include of any other layer does not compile.
function(vokar_visible target)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  foreach(dir ${ARGN})
    get_filename_component(parent ${root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${dir} ${root}/${dir} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${root})
  # The generated headers (the build info) belong to the frontends' kit.
  if("frontends/common" IN_LIST ARGN)
    target_include_directories(${target} PRIVATE ${VOKAR_GENERATED})
  endif()
endfunction()

# vokar_layer(NAME FOLDER dir SOURCES ... LINKS lib ...): one library of the
# layered tree, built from the sources of one folder of src/; it sees what
# the rule lets that folder see.
function(vokar_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "SOURCES;LINKS")
  get_property(sees GLOBAL PROPERTY VOKAR_SEES_${arg_FOLDER})
  if(NOT sees)
    message(FATAL_ERROR "${name}: no layer rule for the folder '${arg_FOLDER}'")
  endif()
  add_library(${name} STATIC ${arg_SOURCES})
  vokar_defaults(${name})
  vokar_visible(${name} ${sees})
  target_link_libraries(${name} PUBLIC ${arg_LINKS} vokar_instrument)
  add_dependencies(${name} vokar_layer_check)
endfunction()

# Programs and tests that wire the layers together see the whole tree.
function(vokar_wiring target)
  vokar_defaults(${target})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${VOKAR_GENERATED})
endfunction()
