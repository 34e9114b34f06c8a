# Window tests: offscreen (SDL's offscreen driver on Mesa's software renderer).
file(GLOB_RECURSE FRONTEND_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/frontend/*.cpp
     ${CMAKE_SOURCE_DIR}/tests/app/window/*.cpp)
if(FRONTEND_TEST_SOURCES)
  add_executable(frontend_tests ${FRONTEND_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/alloc_counter.cpp
                                ${CMAKE_SOURCE_DIR}/tests/support/window_test_environment.cpp)
  target_link_libraries(frontend_tests PRIVATE td_window_objects GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(frontend_tests PRIVATE TOUCHDOWN_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/golden"
                                                    TOUCHDOWN_GOLDEN_OUT="${CMAKE_BINARY_DIR}/golden-out")
  # tests/support/window_test_environment.cpp picks the offscreen driver and one render thread.
  gtest_discover_tests(frontend_tests DISCOVERY_TIMEOUT 60)
endif()
# The binary with its window program beside it, without it, and with a broken one.
add_test(NAME window_program COMMAND bash ${CMAKE_SOURCE_DIR}/tests/app/window_program_test.sh
                                     $<TARGET_FILE:touchdown> $<TARGET_FILE:touchdown-window>)
set_tests_properties(window_program PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;LP_NUM_THREADS=1")
