# Window tests: offscreen (SDL's offscreen driver on Mesa's software renderer, one render thread,
# no sound device; tests/support/window_test_environment.cpp picks them). The frontend's own tests
# link the frontend and the engine only; the window program's (tests/app/window/) link the window
# driver too.
set(WINDOW_TEST_ENVIRONMENT ${CMAKE_SOURCE_DIR}/tests/support/window_test_environment.cpp)
td_layer_tests(frontend_tests td_frontend ${CMAKE_SOURCE_DIR}/tests/frontend/*.cpp ${ALLOC_COUNTER}
               ${WINDOW_TEST_ENVIRONMENT})
target_compile_definitions(frontend_tests PRIVATE TOUCHDOWN_CONTENT_DIR="${TOUCHDOWN_CONTENT_DIR}")
td_layer_tests(window_tests td_window_objects ${CMAKE_SOURCE_DIR}/tests/app/window/*.cpp ${ALLOC_COUNTER}
               ${WINDOW_TEST_ENVIRONMENT})
target_compile_definitions(window_tests PRIVATE TOUCHDOWN_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/golden"
                                                TOUCHDOWN_GOLDEN_OUT="${CMAKE_BINARY_DIR}/golden-out")
# The binary with its window program beside it, without it, and with a broken one.
add_test(NAME window_program COMMAND bash ${CMAKE_SOURCE_DIR}/tests/app/window_program_test.sh
                                     $<TARGET_FILE:touchdown> $<TARGET_FILE:touchdown-window>)
set_tests_properties(window_program PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;LP_NUM_THREADS=1")
