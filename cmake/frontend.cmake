# The window layer: the only code that includes SDL, OpenGL, FreeType or libpng. One set of objects
# goes into the window program `touchdown-window` (kept beside `touchdown`, which starts it for a
# windowed play or a shot, so headless commands never load SDL and GL) and into the window tests
# and benches.
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)

file(GLOB_RECURSE FRONTEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/frontend/*.cpp)
add_library(td_window_objects OBJECT ${FRONTEND_SOURCES} ${WINDOW_APP_SOURCES})
target_link_libraries(td_window_objects PUBLIC td_app SDL2::SDL2 OpenGL::GL Freetype::Freetype PNG::PNG)
# The fonts the canvas draws with: the Debian font package's files.
set(TOUCHDOWN_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "Font for the canvas")
target_compile_definitions(td_window_objects PUBLIC TOUCHDOWN_FONT_FILE="${TOUCHDOWN_FONT_FILE}"
                                                    TOUCHDOWN_HAVE_WINDOW=1)

# The same runner as `touchdown` with the window driver linked in; run on its own it does everything
# `touchdown` does.
add_executable(touchdown-window ${CMAKE_SOURCE_DIR}/apps/touchdown/main.cpp)
target_link_libraries(touchdown-window PRIVATE td_window_objects)
set_target_properties(touchdown-window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_compile_definitions(td_app PUBLIC TOUCHDOWN_WINDOW_PROGRAM=1)
