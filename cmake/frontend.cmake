# The window layer: the only code that includes SDL, OpenGL or stb (text and PNG). `td_frontend` sees
# engine/ only; the window driver of the runner (apps/touchdown/window*.cpp, shot.cpp), which ties it
# to the game and the harness, goes with it into one set of objects for the window program
# `touchdown-window` (kept beside `touchdown`, which starts it for a windowed play or a shot, so
# headless commands never load SDL and GL) and the window tests and benches.
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
include(cmake/stb.cmake)

# The browser's platform (frontend/web_*) goes to the page (cmake/web_page.cmake) instead.
file(GLOB_RECURSE FRONTEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/frontend/*.cpp)
list(FILTER FRONTEND_SOURCES EXCLUDE REGEX ".*/frontend/web_[^/]*$")
add_library(td_frontend STATIC ${FRONTEND_SOURCES})
td_include_root(td_frontend frontend)
target_link_libraries(td_frontend PUBLIC td_engine SDL2::SDL2 OpenGL::GL td_stb)
# The fonts the canvas draws with: the Debian font package's files.
set(TOUCHDOWN_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "Font for the canvas")
target_compile_definitions(td_frontend PUBLIC TOUCHDOWN_FONT_FILE="${TOUCHDOWN_FONT_FILE}")

add_library(td_window_objects OBJECT ${WINDOW_APP_SOURCES})
target_link_libraries(td_window_objects PUBLIC td_app td_frontend)
target_compile_definitions(td_window_objects PUBLIC TOUCHDOWN_HAVE_WINDOW=1)

# The same runner as `touchdown` with the window driver linked in; run on its own it does everything
# `touchdown` does.
add_executable(touchdown-window ${CMAKE_SOURCE_DIR}/apps/touchdown/main.cpp)
target_link_libraries(touchdown-window PRIVATE td_window_objects)
set_target_properties(touchdown-window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_compile_definitions(td_app PUBLIC TOUCHDOWN_WINDOW_PROGRAM=1)
