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
  target_include_directories(${target} PRIVATE ${root} ${VOKAR_GENERATED})
endfunction()

# vokar_layer(NAME SOURCES ... SEES dir ... LINKS lib ...): one library of the
# layered tree. SEES lists the source folders (under src/) whose headers it
# may include, its own among them.
function(vokar_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;SEES;LINKS")
  add_library(${name} STATIC ${arg_SOURCES})
  vokar_defaults(${name})
  vokar_visible(${name} ${arg_SEES})
  target_link_libraries(${name} PUBLIC ${arg_LINKS} vokar_instrument)
endfunction()

# Programs and tests that wire the layers together see the whole tree.
function(vokar_wiring target)
  vokar_defaults(${target})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${VOKAR_GENERATED})
endfunction()
