# The WebAssembly programs that run under node (the web-node preset): the runner and the test
# programs, which CTest starts through CMAKE_CROSSCOMPILING_EMULATOR (node, set by emscripten's
# toolchain file), plus checks that the runner's output is the native one's, byte for byte.

set(TD_NODE_PROGRAMS touchdown)
foreach(program engine_tests game_tests harness_tests app_tests e2e_tests)
  if(TARGET ${program})
    list(APPEND TD_NODE_PROGRAMS ${program})
  endif()
endforeach()
foreach(program ${TD_NODE_PROGRAMS})
  target_link_options(${program} PRIVATE
                      # Node only, on the host's own files (content/, scenarios, temporary folders).
                      -sENVIRONMENT=node -sNODERAWFS=1
                      # Exit codes and buffered output reach the shell as from a native program.
                      -sEXIT_RUNTIME=1
                      -sALLOW_MEMORY_GROWTH=1
                      # Compiled at start without fetch(), which node 18+ has but cannot use on a path.
                      -sWASM_ASYNC_COMPILATION=0
                      # The host's environment (data folder, language, temporary folder).
                      "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/apps/touchdown/node_pre.js")
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/apps/touchdown/node_pre.js)
endforeach()

set(TOUCHDOWN_NATIVE_RUNNER "${CMAKE_SOURCE_DIR}/build/release/touchdown"
    CACHE FILEPATH "The native runner whose output the runner under node must match")
set(TD_SAME_AS_NATIVE_CASES
    "campaign|campaign --json"
    "inspect_mission1|inspect 2"
    "fly7|fly 7 --aircraft 2 --json"
    "bad_scene|inspect no-such-scene")
foreach(entry ${TD_SAME_AS_NATIVE_CASES})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 command)
  separate_arguments(command UNIX_COMMAND "${command}")
  add_test(NAME web.same_as_native.${name}
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/web/same_as_native.sh ${TOUCHDOWN_NATIVE_RUNNER}
                   ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:touchdown> ${command})
endforeach()
